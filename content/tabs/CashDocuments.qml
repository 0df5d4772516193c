import QtQuick
import QtQuick.Controls
import "../components"
import "../forms"
import "../static_data"
import "../components/Dialogs.js" as Dialogs
import "../components/Sizes.js" as Sizes

// The journal of cash documents: one day or the latest documents, narrowed by kind, payment, cash
// box and cashier, with totals per kind; any document opens as a printable page.
CatalogPage {
    id: root

    readonly property var prpDateFrom: dayFilter.prpDate
    property string prpLimitInfo: ""
    // Sum and count of each totals column, in the bar's order.
    property var prpTotals: []

    function readTotals() {
        var m = prpModel
        prpTotals = [
            { caption: "Строк", count: m.getRowsCount(), sum: m.getRowsSum() },
            { caption: "Внесения", count: m.getDepositCount(), sum: m.getDepositSum() },
            { caption: "Изъятия", count: m.getWithdrawCount(), sum: m.getWithdrawSum() },
            { caption: "Выдачи", count: m.getIssuingCashCount(), sum: m.getIssuingCashSum() },
            { caption: "Аннулир", count: m.getCancellCount(), sum: m.getCancellSum() },
            { caption: "Возвраты", count: m.getReturnCount(), sum: m.getReturnSum() },
            { caption: "Продажи", count: m.getSaleCount(), sum: m.getSaleSum() },
            { caption: "Итого", count: m.getTotalCount(), sum: m.getTotalSum() }
        ]
    }
    function showSelectedDocument(row) {
        if (!modelReady)
            return
        var title = prpModel.getTitleOfDocument(row)
        var html = prpModel.getHtmlOfDocument(row)
        if (html === "")
            return
        Dialogs.showReport(root, { "objectName": "fmReport", "title": "Просмотр документа " + title,
                                   "docName": title, "content": html })
    }
    // The notice comes first and is drawn before the export holds the screen.
    function exportExcel() {
        if (!modelReady)
            return
        fmExportTip.open()
        exportTimer.start()
    }

    objectName: "scrCashDocuments"
    log_id: "Q_CASHDOCS"
    title: "CashDocuments"
    caption: "Кассовые документы"
    prpModel: typeof modelJCashDocuments !== "undefined" ? modelJCashDocuments : null
    prpHasFilter: false
    prpReadOnly: true
    prpButtons: ["refresh", "xls"]
    prpStatusText: ""
    prpBottomHeight: Math.max(70, Math.ceil((totalsBar.implicitHeight + 8) / Sizes.scale()))
    prpFiltersValid: prpDateFrom !== undefined
    fnOpenRow: showSelectedDocument

    onPrepareModels: {
        dayFilter.text = ""
        modelUsers.resetFilters()
        modelCashdocTypes.resetFilters()
        modelCashboxesLst.loadData()
        modelUsers.loadData()
        cbxKinds.model = modelCashdocTypes
        cbxPayments.model = modelPaymentTypes
        cbxCashboxes.model = modelCashboxesLst
        cbxUsers.model = modelUsersLst
    }
    onApplyFilters: {
        prpModel.setFilterDateFrom(prpDateFrom)
        prpModel.setFilterOperationKindMap(cbxKinds.prpMapSelectedValues)
        prpModel.setFilterPaymType(cbxPayments.prpMapSelectedValues)
        prpModel.setFilterKassaMap(cbxCashboxes.prpMapSelectedValues)
        prpModel.setFilterUsersMap(cbxUsers.prpMapSelectedValues)
    }
    onLoaded: readTotals()

    toolbarExtra: [
        DayFilter {
            id: dayFilter
            objectName: "dayFilter"
            onApply: root.updateFiltersAndLoadData()
        },
        ComboBoxChecked {
            id: cbxKinds
            objectName: "cbxKinds"
            designWidth: 140
            displayText: prpNoItemsChecked ? "<ВСЕ ОПЕРАЦИИ>" : "Операции (" + prpItemsCheckedCount + ")"
            model: DummyDocKindChecked {}
            onAfterClicked: Qt.callLater(root.updateFiltersAndLoadData)
        },
        ComboBoxChecked {
            id: cbxPayments
            objectName: "cbxPayments"
            designWidth: 180
            displayText: prpNoItemsChecked ? "<ВСЕ ВИДЫ ОПЛАТ>" : "Виды оплат (" + prpItemsCheckedCount + ")"
            model: DummyListModel {}
            onAfterClicked: Qt.callLater(root.updateFiltersAndLoadData)
        },
        ComboBoxChecked {
            id: cbxCashboxes
            objectName: "cbxCashboxes"
            designWidth: 200
            displayValueSecondLine: true
            displayText: prpNoItemsChecked ? "<ВСЕ КАССЫ>" : "Кассы (" + prpItemsCheckedCount + ")"
            model: DummyKassaChecked {}
            onAfterClicked: Qt.callLater(root.updateFiltersAndLoadData)
        },
        ComboBoxChecked {
            id: cbxUsers
            objectName: "cbxUsers"
            designWidth: 150
            displayText: prpNoItemsChecked ? "<ВСЕ ПОЛЬЗ>" : "Пользователи (" + prpItemsCheckedCount + ")"
            model: DummyUsersChecked {}
            onAfterClicked: Qt.callLater(root.updateFiltersAndLoadData)
        }
    ]

    bottomContent: [
        Column {
            id: totalsBar
            anchors.fill: parent
            anchors.margins: 4
            spacing: 2

            // On a narrow window or with a large font the totals go on in a second line, so
            // "Итого" is never out of sight.
            Flow {
                width: parent.width
                spacing: 0
                Repeater {
                    model: root.prpTotals
                    delegate: Column {
                        required property var modelData
                        required property int index
                        width: Math.max(Sizes.px(110), implicitWidth + 10)
                        Text {
                            objectName: "txtTotalCaption" + index
                            text: modelData.caption + " (" + modelData.count + ")"
                            color: "silver"
                            font.pointSize: typeof main_helper !== "undefined" ? main_helper.fontNormal : 10
                        }
                        Text {
                            objectName: "txtTotalSum" + index
                            text: main_helper.roundedText(modelData.sum, 2)
                            color: "white"
                            font.bold: true
                            font.pointSize: typeof main_helper !== "undefined" ? main_helper.fontNormal : 10
                        }
                    }
                }
            }
            Text {
                objectName: "txtLimitInfo"
                text: root.prpLimitInfo
                color: "yellow"
                font.bold: true
                font.pointSize: (typeof main_helper !== "undefined" ? main_helper.fontNormal : 10) + 3
                textFormat: Text.PlainText
            }
        }
    ]

    Connections {
        target: root.prpModel
        ignoreUnknownSignals: true
        function onSgnShowLimitInfo(errorText) { root.prpLimitInfo = errorText }
    }

    FmTooltip {
        id: fmExportTip
        objectName: "fmExportTip"
    }
    Timer {
        id: exportTimer
        interval: 100
        // The journal shows its own export failures.
        onTriggered: {
            root.prpModel.exportExcel()
            fmExportTip.close()
        }
    }
}
