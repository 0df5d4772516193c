import QtQuick
import QtQuick.Controls
import Qt.labs.settings
import "../forms"
import "../static_data"
import "ColorsMain.js" as Colors
import "Dialogs.js" as Dialogs
import "Sizes.js" as Sizes

// The page of a report: the filter bar (reload, export, the period, search and the report's own
// boxes), the table under its header, the totals bar and the progress overlay of a run. Each report
// gives its model, texts, own filters and totals; the date texts are kept per report.
Rectangle {
    id: root

    property string log_id: "Q_REPORT"
    // The report's name, shown in the title in double quotes.
    property string prpReportName: ""
    // The settings category of the report.
    property string prpSettingsCategory: ""
    // The report model's context property, or null while it does not exist.
    property var prpModel: null
    property bool modelReady: false
    property var mainWindow: null
    // The column whose text Enter or a double click hands to the goods search.
    property int prpGoodsColumn: 1
    property int prpHeaderHeight: 30
    // 0 for no totals bar.
    property int prpBottomHeight: 40
    // Set by the pages after each run.
    property int prpRowsCount: 0
    // false for a report of one date: the end date field is hidden and not handed over.
    property bool prpTwoDates: true
    // The end date after the search buttons instead of beside the start date.
    property bool prpEndDateAfterSearch: false

    property alias dayFrom: dayFrom
    property alias dayTo: dayTo
    property alias table: table
    property alias progress: fmProgress
    // The page's settings store, for the report's further choices.
    property alias settings: settings
    // The report's own filter controls, after the search buttons.
    property alias filtersExtra: extraTools.data
    // The totals bar: the report's figures, and on a second line what the run covered (or, where a
    // report says so, something else in its own colour).
    property string prpTotalsText: "Строк " + prpRowsCount
    property string prpSecondLine: ""
    property color prpSecondLineColor: "silver"
    // After each run the second line reads the model's description of its filters.
    property bool prpDescribesFilters: true

    // The date of a field for the model: the unset date when empty, an invalid date when unreadable.
    readonly property var prpDateFrom: dayFrom.prpDate === undefined ? new Date(NaN) : dayFrom.prpDate
    readonly property var prpDateTo: dayTo.prpDate === undefined ? new Date(NaN) : dayTo.prpDate

    // Each time the page is shown with its model: reload the lists of the report's boxes.
    signal prepareModels()
    // Before every run: hand the model the report's own filters.
    signal applyFilters()
    // After every run, with the model's results in place.
    signal loaded()

    function generateReport() {
        if (!modelReady)
            return
        fmProgress.progress = 0
        fmProgress.show()
        table.scrollToBegin()
        table.selectedRow = 0
        prpModel.setFilterDateFrom(prpDateFrom)
        if (prpTwoDates)
            prpModel.setFilterDateTo(prpDateTo)
        applyFilters()
        prpModel.loadData()
        // A run may change the number of columns.
        table.forceLayout()
        prpRowsCount = prpModel.getRowsCount()
        if (prpDescribesFilters)
            prpSecondLine = prpModel.getFilterTextDescription()
        loaded()
        saveSettings()
        fmProgress.hide()
    }

    function exportExcel() {
        if (modelReady)
            prpModel.exportExcel()
    }

    function saveSettings() {
        settings.setValue("settingDateFrom", dayFrom.text)
        if (prpTwoDates)
            settings.setValue("settingDateTo", dayTo.text)
    }
    function restoreSettings() {
        dayFrom.text = settings.value("settingDateFrom", "")
        if (prpTwoDates)
            dayTo.text = settings.value("settingDateTo", "")
    }

    function doubleClickOnRow(row) {
        if (!modelReady || row < 0 || row >= prpModel.getRowsCount())
            return
        var value = prpModel.data(prpModel.index(row, prpGoodsColumn), 0)
        var text = value === undefined || value === null ? "" : String(value)
        if (text === "" || !mainWindow)
            return
        console.log(log_id, "goods search:", text)
        mainWindow.menuGoods(text)
    }

    function pageShown() {
        table.forceActiveFocus()
        if (prpModel === null || prpModel === undefined) {
            console.log(log_id, "Use dummy model")
            modelReady = false
            table.model = dummyModel
            return
        }
        modelReady = true
        prepareModels()
        if (table.model !== prpModel)
            table.model = prpModel
        restoreSettings()
    }

    visible: false
    gradient: GradientMain {}

    onVisibleChanged: {
        if (visible)
            pageShown()
    }

    Settings {
        id: settings
        category: root.prpSettingsCategory
    }

    Connections {
        target: root.modelReady ? root.prpModel : null
        ignoreUnknownSignals: true
        function onSgnSetProgress(value) { fmProgress.progress = value }
        function onSgnSetProgressCaption(text) { fmProgress.text = text }
        function onSgnShowInfo(text) { Dialogs.showInfo(root, text) }
    }

    Shortcut {
        sequence: "Ctrl+C"
        enabled: root.visible && root.modelReady
        onActivated: {
            fmMenuCopy.refModel = root.prpModel
            fmMenuCopy.refSelectedRow = table.selectedRow
            fmMenuCopy.showMenu()
        }
    }

    Rectangle {
        id: filtersBar
        objectName: "filtersBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: txtCaption.height + flowButtons.height + 22
        color: Colors.toolbarTabBackColor

        Text {
            id: txtCaption
            objectName: "txtCaption"
            anchors.right: parent.right
            anchors.rightMargin: 15
            anchors.top: parent.top
            anchors.topMargin: 6
            text: "Отчет \"" + root.prpReportName + "\""
            color: "white"
            font.bold: true
            font.pointSize: typeof main_helper !== "undefined" ? main_helper.fontToolbar : 11
            textFormat: Text.PlainText
        }

        Flow {
            id: flowButtons
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: txtCaption.bottom
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            anchors.topMargin: 6
            spacing: 8

            BtnSmall {
                objectName: "btnRefresh"
                text: "Обнов"
                designWidth: 60
                tooltipText: "Обновить"
                onClicked: root.generateReport()
            }
            BtnSmall {
                objectName: "btnXls"
                text: "XLS"
                designWidth: 35
                visible: typeof main_helper !== "undefined" && main_helper.excelAvail
                tooltipText: "Экспорт таблицы в Excel"
                onClicked: root.exportExcel()
            }
            DayFilter {
                id: dayFrom
                objectName: "dayFrom"
                fieldWidth: 140 + 29
                calendarText: "🗓️"
            }
            DayFilter {
                id: dayTo
                objectName: "dayTo"
                visible: root.prpTwoDates
                fieldWidth: 140 + 29
                calendarText: "🗓️"
            }
            TableSearch {
                id: search
                objectName: "search"
                prpModel: root.modelReady ? root.prpModel : null
                table: table
                prpEnabled: root.visible && root.modelReady
            }

            // The report's own controls are declared here and then join the flow, so they wrap with it.
            Row {
                id: extraTools
            }

            // A child given a parent again goes to the end of the flow: the end date first when it
            // follows the search, then the report's own controls.
            Component.onCompleted: {
                if (root.prpEndDateAfterSearch) {
                    dayTo.parent = null
                    dayTo.parent = flowButtons
                }
                var items = []
                for (var c = 0; c < extraTools.children.length; c++)
                    items.push(extraTools.children[c])
                for (var i = 0; i < items.length; i++)
                    items[i].parent = flowButtons
            }
        }
    }

    HorizontalHeaderView {
        id: header
        objectName: "header"
        anchors.left: table.left
        anchors.right: table.right
        anchors.top: filtersBar.bottom
        anchors.topMargin: 2
        height: Sizes.px(root.prpHeaderHeight)
        syncView: table
    }

    MyTableView {
        id: table
        objectName: "table"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: header.bottom
        anchors.bottom: bottomBar.top
        anchors.leftMargin: 2
        anchors.rightMargin: 2
        // The real model from the start when it exists, so the columns never change under the header.
        model: root.prpModel ? root.prpModel : dummyModel
        onEditHandler: (row) => root.doubleClickOnRow(row)
    }

    Rectangle {
        id: bottomBar
        objectName: "bottomBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: Sizes.px(root.prpBottomHeight)
        visible: root.prpBottomHeight > 0
        color: Colors.toolbarTabBackColor

        Text {
            objectName: "txtTotals"
            x: 10
            y: Sizes.px(3)
            width: parent.width - 20
            text: root.prpTotalsText
            elide: Text.ElideRight
            textFormat: Text.PlainText
            color: "silver"
            font.pointSize: typeof main_helper !== "undefined" ? main_helper.fontNormal : 10
        }
        Text {
            objectName: "txtSecondLine"
            x: 10
            y: Sizes.px(21)
            width: parent.width - 20
            text: root.prpSecondLine
            elide: Text.ElideRight
            textFormat: Text.PlainText
            color: root.prpSecondLineColor
            font.pointSize: typeof main_helper !== "undefined" ? main_helper.fontNormal : 10
        }
    }

    DummyTableDataModel { id: dummyModel }

    FmMenuCopy {
        id: fmMenuCopy
        objectName: "fmMenuCopy"
    }

    FmProgress {
        id: fmProgress
        objectName: "fmProgress"
    }
}
