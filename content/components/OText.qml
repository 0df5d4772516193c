import QtQuick

// White text of the dialogs. Plain text by default: titles and messages may carry names from the
// server or the data, which must never be read as markup.
Text {
    property real prpFontPointSize: typeof main_helper !== "undefined" ? main_helper.fontNormal : 10

    color: "white"
    textFormat: Text.PlainText
    font.pointSize: prpFontPointSize
}
