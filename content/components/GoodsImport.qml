import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Qt.labs.platform as Platform
import "../forms"
import "Dialogs.js" as Dialogs

// The import of a goods list into the goods catalog: the file, its comparison with every goods item
// under the progress overlay, and the question before what it accepted is saved. Fills the page it
// serves, which the overlay covers meanwhile; the page shows the report and reloads.
Item {
    id: root

    // The goods model, or null while it does not exist.
    property var prpModel: null

    // The files the watched folder keeps until a reading is chosen for their lines in doubt; "" while none waits.
    property string prpWaiting: ""

    function refreshWaiting() {
        prpWaiting = prpModel && typeof prpModel.autoImportWaiting === "function" ? prpModel.autoImportWaiting() : ""
    }

    // The file's lines that could not be taken, for a report window.
    signal showReport(string title, string text)
    // The goods were saved: the page reads them again.
    signal reload()

    // Shows the progress with text, then runs step once the progress is on screen: the work holds
    // the window until it ends, and the window that asked (the question box) is gone by then.
    function runWithProgress(text, step) {
        fmProgress.text = text
        fmProgress.progress = 0
        fmProgress.show()
        tmrImportStep.step = step
        tmrImportStep.restart()
    }
    // The dialog starts where the last list was taken from, else in the Documents folder.
    function chooseImportFile() {
        refreshWaiting()
        if (prpWaiting !== "" && prpModel.autoImportFolderUrl() !== "")
            fdImport.currentFolder = prpModel.autoImportFolderUrl()
        else if (typeof print_helper !== "undefined")
            fdImport.currentFolder = print_helper.openFolderUrl("goodsImport")
        else
            fdImport.currentFolder = Platform.StandardPaths.writableLocation(Platform.StandardPaths.DocumentsLocation)
        Dialogs.openFileDialog(fdImport, root.Overlay.overlay)
    }
    // Reads a goods file against every goods item, then offers to save what it accepted.
    function importFile(fileUrl) {
        if (typeof print_helper !== "undefined")
            print_helper.rememberOpenFolder("goodsImport", String(fileUrl))
        runWithProgress("Идет сравнение товаров...", function() { readImportFile(fileUrl) })
    }
    // encoding: "" to judge the file's lines, or the reading the operator took for a file they did not settle.
    function readImportFile(fileUrl, encoding) {
        // A catalog that could not be read says so itself; the file is not compared with it.
        if (!prpModel.reloadForImport()) {
            fmProgress.hide()
            return
        }
        var result = prpModel.loadImportFileAs(String(fileUrl), encoding || "")
        fmProgress.hide()
        // Lines its bytes cannot settle: the operator sees them both ways and takes one reading for the file.
        var doubt = result !== "" && !encoding ? prpModel.importDoubtLines() : []
        if (doubt.length > 0) {
            fmEncodingChoice.fileUrl = String(fileUrl)
            fmEncodingChoice.lines = doubt
            fmEncodingChoice.show()
            return
        }
        if (result !== "") {
            showReport("Ошибки при обработке файла импорта товаров", result)
            return
        }
        fmImportQuestion.text = prpModel.getImportQuestion()
        fmImportQuestion.show()
    }
    function doImport() {
        runWithProgress("Производится импорт...", saveImport)
    }
    function saveImport() {
        var kept = prpModel.doImport()
        var refused = prpModel.takeImportRefusal()
        fmProgress.progress = 1
        reload()
        fmProgress.hide()
        // Lines the goods refuse now are the file's lines to mend, as those refused when it was read.
        if (refused !== "")
            showReport("Ошибки при обработке файла импорта товаров", refused)
        else if (kept !== "")
            showReport(prpModel.getImportReportTitle(), kept)
    }

    Connections {
        target: root.prpModel
        ignoreUnknownSignals: true
        function onSgnSetProgress(value) { fmProgress.progress = value }
    }

    // The watched folder looks at its files every few seconds: the notice follows it while the page shows.
    Timer {
        interval: 5000
        repeat: true
        triggeredOnStart: true
        running: root.visible && root.prpModel !== null
        onTriggered: root.refreshWaiting()
    }
    Rectangle {
        objectName: "rectAutoImportWaiting"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: txtAutoImportWaiting.contentHeight + 12
        visible: root.prpWaiting !== ""
        color: "#FFFFF3C4"
        OText {
            id: txtAutoImportWaiting
            objectName: "txtAutoImportWaiting"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.margins: 6
            color: "black"
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: root.prpWaiting
        }
    }

    FileDialog {
        id: fdImport
        objectName: "fdImport"
        title: "Импорт товаров в формате CSV/JSON"
        acceptLabel: "Импорт"
        fileMode: FileDialog.OpenFile
        nameFilters: ["Файлы CSV и JSON (*.csv *.json)"]
        defaultSuffix: "csv"
        onAccepted: root.importFile(fdImport.selectedFile)
    }

    FmProgress {
        id: fmProgress
        objectName: "fmProgress"
    }

    // Long enough for a frame with the progress to be drawn before the work starts.
    Timer {
        id: tmrImportStep
        property var step: null
        interval: 50
        onTriggered: {
            var run = step
            step = null
            if (run)
                run()
        }
    }

    FmEncodingChoice {
        id: fmEncodingChoice
        objectName: "fmEncodingChoice"
        onReadingChosen: function(encoding) {
            var fileUrl = fmEncodingChoice.fileUrl
            root.runWithProgress("Идет сравнение товаров...", function() { root.readImportFile(fileUrl, encoding) })
        }
    }

    FmMessageBoxYN {
        id: fmImportQuestion
        objectName: "fmImportQuestion"
        title: "Запрос"
        onDialogResultYes: root.doImport()
    }
}
