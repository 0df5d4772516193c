import QtQuick
import QtQuick.Controls
import Qt.labs.settings
import "../forms"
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
    property alias modelReady: frame.modelReady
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
    // A new start of the period chosen in the calendar drops the old end.
    property bool prpNewStartDropsEnd: false

    property alias dayFrom: dayFrom
    property alias dayTo: dayTo
    property alias table: frame.table
    property alias progress: fmProgress
    // The page's settings store, for the report's further choices.
    property alias settings: settings
    // The report's own filter controls, after the search buttons.
    property alias filtersExtra: frame.toolsExtra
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
        if (!frame.attachModel())
            return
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

    TablePageFrame {
        id: frame
        anchors.fill: parent
        log_id: root.log_id
        prpModel: root.prpModel
        prpCaption: "Отчет \"" + root.prpReportName + "\""
        prpCaptionAbove: true
        prpBottomHeight: root.prpBottomHeight
        prpToolsLast: root.prpEndDateAfterSearch ? [dayTo] : []
        tools: [
            DayFilter {
                id: dayFrom
                objectName: "dayFrom"
                fieldWidth: 140 + 29
                calendarText: "🗓️"
            },
            DayFilter {
                id: dayTo
                objectName: "dayTo"
                visible: root.prpTwoDates
                fieldWidth: 140 + 29
                calendarText: "🗓️"
            },
            TableSearch {
                id: search
                objectName: "search"
                prpModel: root.modelReady ? root.prpModel : null
                table: root.table
                prpEnabled: root.visible && root.modelReady
            }
        ]
        headerComponent: Component {
            HorizontalHeaderView {
                objectName: "header"
                height: Sizes.px(root.prpHeaderHeight)
                syncView: root.table
            }
        }
        bottomContent: [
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
            },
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
        ]
        onRefreshClicked: root.generateReport()
        onXlsClicked: root.exportExcel()
    }

    Connections {
        target: root.table
        function onEditHandler(row) { root.doubleClickOnRow(row) }
    }
    Connections {
        target: root.prpNewStartDropsEnd ? dayFrom : null
        function onCalendarChosen() { dayTo.text = "" }
    }

    FmProgress {
        id: fmProgress
        objectName: "fmProgress"
    }
}
