import QtQuick
import QtQuick.Controls
import QtQuick.Window
import "../components"
import "../components/ColorsMain.js" as Colors
import "../components/Sizes.js" as Sizes

// A goods file whose bytes do not tell UTF-8 from windows-1251: its lines in doubt, each in both readings, and
// the choice of one reading for the whole file. Nothing is read until the operator takes one.
DialogFrame {
    id: root

    // The lines in doubt: maps of "line", "utf8" and "windows1251".
    property var lines: []
    // The file the choice is for.
    property string fileUrl: ""

    // encoding is "UTF-8" or "windows-1251".
    signal readingChosen(string encoding)

    function choose(encoding) {
        root.close()
        root.readingChosen(encoding)
    }

    title: "Кодировка файла не ясна"
    width: Sizes.fit(900, Screen.desktopAvailableWidth)
    height: Sizes.fit(600, Screen.desktopAvailableHeight)
    prpFontPointSize: typeof main_helper !== "undefined" ? main_helper.fontDialog : 13
    prpPanel: true

    onVisibleChanged: {
        if (visible)
            btnCancel.forceActiveFocus()
    }

    OText {
        id: txtExplain
        objectName: "txtExplain"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: root.titleItem.bottom
        anchors.margins: 20
        wrapMode: Text.WordWrap
        textFormat: Text.PlainText
        text: "По файлу не понять, сохранён он в UTF-8 или в windows-1251: в этих строках кодировки дают разный "
              + "текст, и оба прочтения похожи на названия. Выберите прочтение, в котором названия написаны верно; "
              + "оно будет применено ко всему файлу."
        prpFontPointSize: root.prpFontPointSize
    }

    ListView {
        id: lstLines
        objectName: "lstLines"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: txtExplain.bottom
        anchors.bottom: rowButtons.top
        anchors.margins: 20
        clip: true
        spacing: 10
        model: root.lines
        ScrollBar.vertical: ScrollBar {}
        delegate: Column {
            width: lstLines.width
            spacing: 2
            OText {
                width: parent.width
                font.bold: true
                textFormat: Text.PlainText
                text: "Строка " + modelData.line
                prpFontPointSize: root.prpFontPointSize
            }
            OText {
                objectName: "txtUtf8"
                width: parent.width
                wrapMode: Text.WrapAnywhere
                textFormat: Text.PlainText
                text: "UTF-8: " + modelData.utf8
                prpFontPointSize: root.prpFontPointSize
            }
            OText {
                objectName: "txtWindows1251"
                width: parent.width
                wrapMode: Text.WrapAnywhere
                textFormat: Text.PlainText
                text: "windows-1251: " + modelData.windows1251
                prpFontPointSize: root.prpFontPointSize
            }
        }
    }

    Flow {
        id: rowButtons
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 20
        spacing: 20
        layoutDirection: Qt.RightToLeft

        SButton {
            id: btnCancel
            objectName: "btnCancel"
            text: "Отмена"
            onClicked: root.close()
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
        }
        SButton {
            objectName: "btnWindows1251"
            text: "Читать как windows-1251"
            onClicked: root.choose("windows-1251")
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
        }
        SButton {
            objectName: "btnUtf8"
            text: "Читать как UTF-8"
            onClicked: root.choose("UTF-8")
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
        }
    }
}
