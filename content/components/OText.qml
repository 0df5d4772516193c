import QtQuick

Text {
    property real prpFontPointSize: typeof main_helper !== "undefined" ? main_helper.fontNormal : 10

    color: "white"
    font.pointSize: prpFontPointSize
}
