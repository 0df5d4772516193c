import QtQuick
import QtQuick.Window
import "qrc:/content/forms"

// Stands in for the warehouse document form: a shown window that owns the line form, which the
// test sets up and opens as the document form would.
Window {
    objectName: "host"
    width: 200
    height: 100
    visible: true

    FmEditGoodsLine {
        objectName: "fmLine"
    }
}
