import QtQuick
import QtQuick.Window

// Stand-in splash: closes itself on the form manager's signal, as the real one does.
Window {
    id: root
    objectName: "fmSplash"
    width: 200
    height: 80
    visible: true
    Connections {
        target: main_helper
        function onSgnDoCloseSplash() { root.close() }
    }
}
