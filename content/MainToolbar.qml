import QtQuick
import "components"
import "components/ColorsMain.js" as Colors
import "components/Buttons.js" as Buttons
import "components/Sizes.js" as Sizes

// The column of screen buttons down the left side; each button does what its function key does.
Rectangle {
    id: root

    readonly property string log_id: "QMAIN_TOOLBR"
    property var mainWindow: null
    property bool prpIsAdmin: false
    property bool prpIsRetail: false
    property bool prpSetupDone: false
    // One width for the whole column: the widest caption's, at least the size drawn for the default font.
    readonly property real prpButtonWidth: {
        var widest = Sizes.px(120)
        for (var i = 0; i < colButtons.children.length; i++) {
            var needed = colButtons.children[i].prpCaptionWidth
            if (needed !== undefined && needed > widest)
                widest = needed
        }
        return Math.ceil(widest)
    }

    function setup() {
        if (typeof coreApplication !== "undefined" && coreApplication !== null) {
            prpIsAdmin = coreApplication.isAdmin()
            prpIsRetail = coreApplication.isRetailServer()
        }
        if (mainWindow)
            mainWindow.setAccess(prpIsAdmin, prpIsRetail)
        prpSetupDone = true
        console.log(log_id, "Is retail server: ", prpIsRetail)
    }
    function available(key) {
        return mainWindow !== null && mainWindow.prpScreensLoaded && mainWindow.isScreenAvailable(key)
    }

    width: colButtons.width + 20
    color: Colors.toolbarBackColor

    Column {
        id: colButtons
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.topMargin: 10
        spacing: 5

        // A button whose screen is not built into this program is shown disabled, and so is a menu
        // button whose menu has nothing usable; a disabled button does not react.
        BtnRectngl {
            objectName: "btnCashDocuments"
            hint: "Касс.докум."
            hintkey: "F1"
            width: root.prpButtonWidth
            tooltipText: "Журнал кассовых документов"
            enabled: root.available("CashDocuments")
            onClicked: root.mainWindow.openScreen("CashDocuments")
        }
        BtnRectngl {
            objectName: "btnGoods"
            hint: "Товары"
            hintkey: "F2"
            width: root.prpButtonWidth
            tooltipText: "Справочник товаров"
            enabled: root.available("Goods")
            onClicked: root.mainWindow.menuGoods("")
        }
        BtnRectngl {
            objectName: "btnSalesGroup"
            hint: "Группы продаж"
            hintkey: "F3"
            width: root.prpButtonWidth
            tooltipText: "Справочник групп продаж"
            enabled: root.available("SalesGroup")
            onClicked: root.mainWindow.openScreen("SalesGroup")
        }
        BtnRectngl {
            objectName: "btnPredChecks"
            hint: "Предчеки"
            hintkey: "F4"
            width: root.prpButtonWidth
            tooltipText: "Предчеки"
            visible: !root.prpIsRetail
            enabled: root.available("PredChecks")
            onClicked: root.mainWindow.openScreen("PredChecks")
        }
        BtnRectngl {
            objectName: "btnDiscount"
            hint: "Дисконт"
            hintkey: "F5"
            width: root.prpButtonWidth
            tooltipText: "Дисконтные программы"
            enabled: root.available("Discount")
            onClicked: root.mainWindow.openScreen("Discount")
        }
        BtnRectngl {
            objectName: "btnContractors"
            hint: "Контрагенты"
            hintkey: "F6"
            width: root.prpButtonWidth
            tooltipText: "Контрагенты"
            visible: root.prpIsRetail
            enabled: root.available("Contractors")
            onClicked: root.mainWindow.openScreen("Contractors")
        }
        BtnRectngl {
            objectName: "btnWhDocuments"
            hint: "Скл.документы"
            hintkey: "F7"
            width: root.prpButtonWidth
            tooltipText: "Складские документы"
            visible: root.prpIsRetail
            enabled: root.available("WhDocuments")
            onClicked: root.mainWindow.openScreen("WhDocuments")
        }
        BtnRectngl {
            objectName: "btnSettings"
            hint: "Настройки"
            hintkey: "F11"
            width: root.prpButtonWidth
            tooltipText: "Настройки"
            enabled: root.prpIsAdmin && root.mainWindow !== null && root.mainWindow.prpScreensLoaded
                     && root.mainWindow.anySettingsAvailable()
            onClicked: root.mainWindow.showSettingsMenu()
        }
        BtnRectngl {
            objectName: "btnReports"
            hint: "Отчеты"
            hintkey: "F12"
            width: root.prpButtonWidth
            tooltipText: "Отчеты"
            visible: root.prpIsRetail
            enabled: root.mainWindow !== null && root.mainWindow.prpScreensLoaded
                     && root.mainWindow.anyReportAvailable()
            onClicked: root.mainWindow.showReportsMenu()
        }
        BtnRectngl {
            objectName: "btnAbout"
            hint: "О программе"
            // The first function key the buttons above leave free.
            hintkey: "F8"
            width: root.prpButtonWidth
            onClicked: root.mainWindow.showAbout()
        }
    }
}
