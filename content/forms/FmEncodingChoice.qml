import QtQuick
import QtQuick.Controls
import QtQuick.Window
import "../components"
import "../components/ColorsMain.js" as Colors
import "../components/Sizes.js" as Sizes
import "../components/Dialogs.js" as Dialogs

// A goods file whose bytes do not tell some of its lines' encoding: those lines, each in both readings, and the
// choice of one reading for them; the file's other lines keep the encoding their bytes tell. Nothing is read until
// the operator takes one. The lines scroll by the bar and by the arrow, page and Home/End keys.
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
    // Read first, then its lines are scrolled by any key that moves in a list.
    prpBoxKind: Dialogs.boxChooser

    onVisibleChanged: {
        if (visible) {
            lstLines.currentIndex = 0
            lstLines.positionViewAtBeginning()
            lstLines.forceActiveFocus()
        }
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
        text: "По байтам этих строк не понять, записаны они в UTF-8 или в windows-1251: кодировки дают разный текст, "
              + "и оба прочтения похожи на названия. Выберите прочтение, в котором названия написаны верно; оно будет "
              + "применено к этим строкам (" + root.lines.length + "), остальные строки файла читаются в своей "
              + "кодировке."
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
        activeFocusOnTab: true
        keyNavigationEnabled: true
        boundsBehavior: Flickable.StopAtBounds
        highlightMoveDuration: 0
        highlightResizeDuration: 0
        highlightFollowsCurrentItem: true
        // The line the keys are at, framed while the list has them.
        highlight: Rectangle {
            color: "transparent"
            border.color: Colors.btnBorderColor
            border.width: lstLines.activeFocus ? 2 : 0
            radius: 3
        }
        ScrollBar.vertical: ScrollBar {
            policy: lstLines.contentHeight > lstLines.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
        }

        // The line the keys are at is brought whole into sight.
        onCurrentIndexChanged: positionViewAtIndex(currentIndex, ListView.Contain)

        // Lines by the page: as many as are in sight, at least one.
        function pageStep() {
            var item = lstLines.currentItem
            return item ? Math.max(1, Math.floor(lstLines.height / (item.height + lstLines.spacing))) : 1
        }
        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_PageDown)
                lstLines.currentIndex = Math.min(lstLines.count - 1, lstLines.currentIndex + pageStep())
            else if (event.key === Qt.Key_PageUp)
                lstLines.currentIndex = Math.max(0, lstLines.currentIndex - pageStep())
            else if (event.key === Qt.Key_Home)
                lstLines.currentIndex = 0
            else if (event.key === Qt.Key_End)
                lstLines.currentIndex = lstLines.count - 1
            else
                event.accepted = false
        }

        delegate: Column {
            width: lstLines.width - 16
            x: 4
            spacing: 2
            OText {
                width: parent.width
                font.bold: true
                textFormat: Text.PlainText
                text: "Строка " + modelData.line
                prpFontPointSize: root.prpFontPointSize
            }
            // Broken between words; only a word wider than the list is broken inside.
            OText {
                objectName: "txtUtf8"
                width: parent.width
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: "UTF-8: " + modelData.utf8
                prpFontPointSize: root.prpFontPointSize
            }
            OText {
                objectName: "txtWindows1251"
                width: parent.width
                wrapMode: Text.Wrap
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
