.import QtQuick as Quick
.import "Params.js" as Params

// The information window over parent, with its text; it shows itself once made.
function showInfo(parent, text) {
    var component = Qt.createComponent(Params.formInfoU)
    if (component.status !== Quick.Component.Ready) {
        console.error("information form:", component.errorString())
        return null
    }
    return component.createObject(parent, { "text": text, "objectName": "fmInfo" })
}
