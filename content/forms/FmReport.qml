import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Window
import Qt.labs.settings
import "../components"
import "../static_data"
import "../components/ColorsMain.js" as Colors
import "../components/WindowPlace.js" as WindowPlace
import "../components/Dialogs.js" as Dialogs
import "../components/Sizes.js" as Sizes

// Report window: shows an HTML (or plain) text, prints it or saves it as a PDF file through
// "print_helper". Callers set "content", "title" and "docName", then show the window.
Window {
    id: root

    readonly property string log_id: "QFM_REPORT  "
    // The caller's own text, which is what prints: rich text read back from the text area is the area's
    // re-serialisation, without the cell widths of the document's tables.
    property string content: dummyHtml.htmlValue
    property alias textFormat: txtContent.textFormat
    property string docName: "document"
    // 13 points at the 9-point default, grown with the configured font as the rest of the screens.
    property int prpTextFontSize: Sizes.px(13)
    property bool wrapText: false
    // The file the save dialog proposes, in the Documents folder, with ".pdf" on: Qt's dialog shows the
    // name without its default suffix and adds it only to a path with no dot anywhere ("/home/ivan.petrov").
    property string prpProposedFile: ""
    property bool prpPlaceRestored: false
    property point prpPressPoint: Qt.point(0, 0)
    // The program shows it unasked (an import's errors, an export's summary): a box read before it is used
    // (Dialogs.boxChooser), which keys typed ahead neither scroll, print nor close; -1 for one the operator opened.
    property int prpBoxKind: -1

    function hasPrintHelper() {
        return typeof print_helper !== "undefined" && print_helper !== null
    }

    function showError(text) {
        console.log(log_id, "error:", text)
        if (typeof main_helper !== "undefined" && main_helper !== null)
            main_helper.showError(text)
    }

    function escapeHtml(text) {
        return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;")
    }

    // The printer and the PDF writer take HTML. A plain-text report is handed over escaped, with its
    // line breaks and blanks kept, so it prints as it is shown rather than as one run-together line.
    function printableContent() {
        if (txtContent.textFormat === TextEdit.PlainText)
            return "<html><body><div style=\"white-space: pre-wrap;\">" + escapeHtml(root.content)
                    + "</div></body></html>"
        return root.content
    }

    function askPdfFile() {
        var folder = hasPrintHelper() ? print_helper.saveFolderUrl() : ""
        // Characters a file name cannot hold become "_".
        var name = (root.docName === "" ? "document" : root.docName).replace(/[\\/:*?"<>|]/g, "_")
        if (!/\.pdf$/i.test(name))
            name += ".pdf"
        root.prpProposedFile = folder + "/" + name
        dlgSavePdf.currentFolder = folder
        dlgSavePdf.selectedFile = root.prpProposedFile
        Dialogs.openFileDialog(dlgSavePdf, txtContent.Overlay.overlay)
    }
    // Back from the dialog, saved or not, the report's keys work again: Escape closes it.
    function afterPdfDialog() {
        root.requestActivate()
        txtContent.forceActiveFocus()
    }

    // The file is opened only once it has been written; otherwise the user learns why nothing opens.
    function exportPdf(fileUrl) {
        var url = fileUrl.toString()
        console.log(log_id, "Selected file: " + url)
        if (!hasPrintHelper()) {
            showError("Сохранение в PDF недоступно")
            return false
        }
        // A name the operator typed gets ".pdf" too, which Qt's dialog leaves off wherever the path has a dot.
        var path = print_helper.chosenFilePath(url, dlgSavePdf.currentFolder.toString(), dlgSavePdf.defaultSuffix)
        if (path === "") {
            showError("Не указано имя PDF файла")
            return false
        }
        if (!print_helper.printHtmlToPdf(printableContent(), path)) {
            showError("Не удалось сохранить отчет в PDF файл:\n" + path)
            return false
        }
        print_helper.openUrl(path)
        return true
    }

    function printReport() {
        if (!hasPrintHelper()) {
            showError("Печать недоступна")
            return false
        }
        if (!print_helper.printHtml(printableContent())) {
            showError("Печать не выполнена. " + print_helper.getError())
            return false
        }
        return true
    }

    // Scrolls the document by dx, dy within its bounds.
    function scrollContent(dx, dy) {
        var right = Math.max(0, flickContent.contentWidth - flickContent.width)
        var bottom = Math.max(0, flickContent.contentHeight + flickContent.bottomMargin - flickContent.height)
        flickContent.contentX = Math.max(0, Math.min(right, flickContent.contentX + dx))
        flickContent.contentY = Math.max(0, Math.min(bottom, flickContent.contentY + dy))
    }
    // The view's keys, as in a browser: the arrows by a line, PageUp/PageDown and Space by the view's
    // height less a line, Home/End to the start and the end. A read-only text area moves no view itself.
    function scrollKey(event) {
        var line = txtContent.font.pixelSize > 0 ? txtContent.font.pixelSize * 2
                                                 : Math.round(root.prpTextFontSize * 2.6)
        var page = Math.max(line, flickContent.height - flickContent.bottomMargin - line)
        var infinite = Number.POSITIVE_INFINITY
        switch (event.key) {
        case Qt.Key_Up: scrollContent(0, -line); break
        case Qt.Key_Down: scrollContent(0, line); break
        case Qt.Key_Left: scrollContent(-line, 0); break
        case Qt.Key_Right: scrollContent(line, 0); break
        case Qt.Key_PageUp: scrollContent(0, -page); break
        case Qt.Key_PageDown: scrollContent(0, page); break
        case Qt.Key_Home: scrollContent(-infinite, -infinite); break
        case Qt.Key_End: scrollContent(0, infinite); break
        default: return
        }
        event.accepted = true
    }

    // The first time the window comes centred over the window it belongs to; later where the operator
    // left it. 0,0 is where earlier versions put every window they never placed: it counts as no place.
    function restorePlace() {
        var centred = WindowPlace.centredOver(root.width, root.height, root.transientParent, root.screen)
        WindowPlace.restore(root, placeSettings, WindowPlace.topLeftOnScreen(centred, root.screen), log_id, true)
        prpPlaceRestored = true
    }
    function storePlace() {
        if (prpPlaceRestored)
            WindowPlace.store(root, placeSettings)
    }

    // Written through at once: the next report window may open before the settings' delayed write.
    function writePlace() {
        if (prpPlaceRestored)
            WindowPlace.writeNow(root, placeSettings)
    }

    modality: Qt.ApplicationModal
    title: "Просмотр"
    width: Sizes.fit(800, Screen.desktopAvailableWidth)
    height: Sizes.fit(600, Screen.desktopAvailableHeight)
    // Narrower than drawn for the font, a document's lines are cut at the right edge. At a font larger
    // than the 9 points it was drawn for, the window is never smaller than drawn, grown with the font
    // (within the screen), and a place kept under a smaller font grows to that as it is restored.
    minimumWidth: Sizes.scale() > 1 ? Math.min(Sizes.px(800), Screen.desktopAvailableWidth) : 0
    minimumHeight: Sizes.scale() > 1 ? Math.min(Sizes.px(600), Screen.desktopAvailableHeight) : 0
    visible: false
    color: "white"

    Component.onCompleted: restorePlace()
    // Line ends as the text area keeps them ("\r\n" and "\r" are one line break there), so the text
    // read back is the one shown.
    onContentChanged: {
        var lines = content.replace(/\r\n?/g, "\n")
        if (lines !== content)
            content = lines
    }
    // The window takes the keyboard as it opens: Escape closes it without a click into it first.
    onVisibleChanged: {
        if (prpBoxKind >= 0)
            visible ? Dialogs.boxShown(root, prpBoxKind) : Dialogs.boxClosed(root)
        if (!visible) {
            writePlace()
            return
        }
        root.requestActivate()
        txtContent.forceActiveFocus()
    }
    onClosing: writePlace()
    onXChanged: storePlace()
    onYChanged: storePlace()
    onWidthChanged: storePlace()
    onHeightChanged: storePlace()

    Settings {
        id: placeSettings
        category: "FmReport"
        property int stngs_x: 0
        property int stngs_y: 0
        property int stngs_w: 0
        property int stngs_h: 0
    }

    DummyHtmlContent {
        id: dummyHtml
    }

    // A press where no control takes it (the strips, between the buttons) moves the window by the
    // distance to the release point.
    MouseArea {
        id: dragArea
        objectName: "dragArea"
        anchors.fill: parent
        onPressed: (mouse) => { root.prpPressPoint = Qt.point(mouse.x, mouse.y) }
        onReleased: (mouse) => {
            root.x += mouse.x - root.prpPressPoint.x
            root.y += mouse.y - root.prpPressPoint.y
        }
    }

    Rectangle {
        id: frame
        anchors.fill: parent
        color: "transparent"
        border.width: 20
        border.color: Colors.darkGradientColor
        radius: 3
    }

    Rectangle {
        id: topStrip
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: Sizes.px(40)
        color: Colors.darkGradientColor

        Text {
            objectName: "txtTitle"
            anchors.left: parent.left
            anchors.right: btnClose.left
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: frame.border.width
            anchors.rightMargin: 10
            text: root.title
            elide: Text.ElideRight
            textFormat: Text.PlainText
            color: "white"
            font.pointSize: typeof main_helper !== "undefined" ? main_helper.fontNormal : 10
        }
        CloseCross {
            id: btnClose
            objectName: "btnClose"
            onClicked: root.close()
        }
    }

    Rectangle {
        id: toolStrip
        objectName: "toolStrip"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: topStrip.bottom
        anchors.leftMargin: frame.border.width
        anchors.rightMargin: frame.border.width
        height: flowButtons.height > 200 ? 75 : flowButtons.height + 3 * 10
        color: Colors.toolbarBackColor

        Flow {
            id: flowButtons
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 10
            spacing: 10

            BtnSmall {
                id: btnPdf
                objectName: "btnPdf"
                tabStop: true
                designWidth: 40
                text: "PDF"
                tooltipText: "Экспорт в PDF"
                onClicked: root.askPdfFile()
            }
            BtnSmall {
                id: btnPrint
                objectName: "btnPrint"
                tabStop: true
                designWidth: 40
                text: "ПЕЧ"
                tooltipText: "Распечатать на принтере"
                onClicked: root.printReport()
            }
        }
    }

    Flickable {
        id: flickContent
        objectName: "flickContent"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: toolStrip.bottom
        anchors.bottom: parent.bottom
        anchors.leftMargin: frame.border.width
        anchors.rightMargin: frame.border.width
        anchors.bottomMargin: frame.border.width
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        // A document larger than its view shows its bars all the time, so that its right edge and its end
        // are plainly within reach; its last line ends above the bar.
        ScrollBar.vertical: ScrollBar {
            objectName: "vbarContent"
            policy: flickContent.contentHeight + flickContent.bottomMargin > flickContent.height
                    ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }
        ScrollBar.horizontal: ScrollBar {
            id: hbarContent
            objectName: "hbarContent"
            policy: flickContent.contentWidth > flickContent.width ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }
        bottomMargin: hbarContent.policy === ScrollBar.AlwaysOn ? hbarContent.height : 0

        // A document of tables as wide as the text would keep the width it was laid out at when the
        // view narrows (its widest line is then that width), its right edge cut off: it is laid out
        // again at the view's width, and stays as wide as its longest line.
        onWidthChanged: {
            txtContent.width = width
            txtContent.width = Math.max(width, txtContent.implicitWidth)
        }

        TextArea.flickable: TextArea {
            id: txtContent
            objectName: "txtContent"
            text: root.content
            textFormat: TextEdit.RichText
            readOnly: true
            selectByMouse: true
            padding: 20
            color: "black"
            font.pointSize: root.prpTextFontSize
            wrapMode: root.wrapText ? TextEdit.Wrap : TextEdit.NoWrap
            background: Rectangle {
                color: "white"
            }
            // Tab comes back to the document from the buttons, and its keys scroll it.
            activeFocusOnTab: true
            Keys.onEscapePressed: root.close()
            Keys.onPressed: (event) => root.scrollKey(event)
        }
    }

    FileDialog {
        id: dlgSavePdf
        objectName: "dlgSavePdf"
        title: "Сохранение отчета в PDF файл"
        fileMode: FileDialog.SaveFile
        acceptLabel: "Сохранить"
        defaultSuffix: "pdf"
        nameFilters: ["Файлы PDF (*.pdf)", "Все файлы (*)"]
        onAccepted: {
            root.exportPdf(dlgSavePdf.selectedFile)
            root.afterPdfDialog()
        }
        onRejected: root.afterPdfDialog()
    }
}
