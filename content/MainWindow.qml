import QtQuick
import QtQuick.Controls
import "components"
import "forms"
import "components/ColorsMain.js" as Colors
import "components/Params.js" as Params

// The screen area: a stack of the catalog, document and report screens, each created once.
Rectangle {
    id: root

    readonly property string log_id: "QMAIN_WINDOW"
    property bool prpIsAdmin: false
    property bool prpIsRetail: false
    property bool prpScreensLoaded: false
    property alias stack: stack

    // key: file, stack title, caption; the key is also the stack title unless stated.
    readonly property var prpScreens: ({
        "CashDocuments": { file: "tabs/CashDocuments.qml", title: "CashDocuments", caption: "Журнал кассовых документов" },
        "Goods": { file: "tabs/Goods.qml", title: "Goods", caption: "Справочник товаров" },
        "SalesGroup": { file: "tabs/SalesGroup.qml", title: "SalesGroup", caption: "Справочник групп продаж" },
        "PredChecks": { file: "tabs/PredChecks.qml", title: "PredChecks", caption: "Предчеки" },
        "Discount": { file: "tabs/Discount.qml", title: "Discount", caption: "Дисконтные программы" },
        "Contractors": { file: "tabs/Contractors.qml", title: "Contractors", caption: "Контрагенты" },
        "WhDocuments": { file: "tabs/WhDocuments.qml", title: "WhDocuments", caption: "Складские документы" },
        "Users": { file: "tabs/Users.qml", title: "Users", caption: "Пользователи" },
        "RsStorages": { file: "tabs/RsStorages.qml", title: "RsStorages", caption: "Места хранения" },
        "CashServers": { file: "tabs/CashServers.qml", title: "CaseServer", caption: "Кассовые сервера" },
        "Prices": { file: "tabs/Prices.qml", title: "Prices", caption: "Прайсы" },
        "ReportSales": { file: "reports/ReportSales.qml", title: "ReportSales", caption: "Отчет Продажи товаров", report: true },
        "ReportRestGoods": { file: "reports/ReportRestGoods.qml", title: "ReportRestGoods", caption: "Отчет Остатки товаров", report: true },
        "ReportMovementGoods": { file: "reports/ReportMovementGoods.qml", title: "ReportMovementGoods", caption: "Отчет Движение товаров", report: true },
        "ReportGrossIncome": { file: "reports/ReportGrossIncome.qml", title: "ReportGrossIncome", caption: "Отчет по реализации и прибыли", report: true },
        "ReportIncomePrices": { file: "reports/ReportIncomePrices.qml", title: "ReportIncomePrices", caption: "Отчет по ценам поступлений товаров", report: true }
    })
    property var prpScreenItems: ({})
    property var prpSettingsActions: []
    readonly property var prpSettingsScreens: ["Users", "RsStorages", "CashServers", "Prices"]
    property var prpAbout: null
    readonly property var prpReportKeys: ["ReportSales", "ReportRestGoods", "ReportMovementGoods",
                                          "ReportGrossIncome", "ReportIncomePrices"]
    readonly property var prpReportTexts: ["Отчет \"Продажи товаров\"", "Отчет \"Остатки товаров\"",
                                           "Отчет \"Движение товаров\"", "Отчет \"Реализация и прибыль\"",
                                           "Отчет \"Цены поступлений товаров\""]

    signal setCaption(string caption)

    // A screen not yet in the program has no file: its buttons and menu entries stay disabled, so
    // nothing offered looks usable and then does nothing. A screen whose file is there but does not
    // load is a fault, reported as an error.
    function screenMissing(component) {
        return component.errorString().indexOf("No such file or directory") >= 0
    }
    function loadScreens() {
        var items = {}
        for (var key in prpScreens) {
            var def = prpScreens[key]
            var component = Qt.createComponent(def.file)
            if (component.status !== Component.Ready) {
                if (screenMissing(component))
                    console.log(log_id, "screen not in this program yet:", def.file)
                else
                    console.error(log_id, "screen failed to load:", def.file, component.errorString())
                continue
            }
            var item = component.createObject(stack, { "visible": false })
            if (!item) {
                console.error(log_id, "screen not created:", def.file, component.errorString())
                continue
            }
            if (def.report === true && "mainWindow" in item)
                item.mainWindow = root
            items[key] = item
        }
        prpScreenItems = items
        prpScreensLoaded = true
    }
    function isScreenAvailable(key) {
        return prpScreenItems[key] !== undefined && prpScreenItems[key] !== null
    }
    // The firm settings form is part of the main window itself, so that entry is always there.
    function isSettingsActionAvailable(action) {
        return action === "FirmSettings" || isScreenAvailable(action)
    }
    // For the toolbar: a menu button is usable only when its menu offers something usable.
    function anySettingsAvailable() {
        for (var i = 0; i < prpSettingsActions.length; i++) {
            if (isSettingsActionAvailable(prpSettingsActions[i]))
                return true
        }
        return false
    }
    function anyReportAvailable() {
        for (var i = 0; i < prpReportKeys.length; i++) {
            if (isScreenAvailable(prpReportKeys[i]))
                return true
        }
        return false
    }

    function setAccess(isAdmin, isRetail) {
        prpIsAdmin = isAdmin
        prpIsRetail = isRetail
        var actions = ["Users"]
        if (isRetail)
            actions = actions.concat(["RsStorages", "CashServers", "Prices", "FirmSettings"])
        prpSettingsActions = actions
        fillMenus()
    }
    function fillMenus() {
        var settingsTexts = { "Users": "Пользователи", "RsStorages": "Места хранения",
                              "CashServers": "Кассовые сервера", "Prices": "Прайсы",
                              "FirmSettings": "Настройки предприятия" }
        settingsMenuModel.clear()
        for (var i = 0; i < prpSettingsActions.length; i++) {
            var action = prpSettingsActions[i]
            settingsMenuModel.append({ "fldText": settingsTexts[action], "fldValue": "",
                                       "fldEnabled": isSettingsActionAvailable(action) })
        }
        reportsMenuModel.clear()
        for (var j = 0; j < prpReportKeys.length; j++)
            reportsMenuModel.append({ "fldText": prpReportTexts[j], "fldValue": "",
                                      "fldEnabled": isScreenAvailable(prpReportKeys[j]) })
    }

    function openTabWindowByComponent(title, item, caption) {
        root.setCaption(caption)
        console.log(log_id, "openTabWindow", title, "depth=", stack.depth)
        var found = stack.find(function (it) { return it === item })
        if (found)
            stack.pop(found)
        else
            stack.push(item)
        item.focus = true
        item.forceActiveFocus()
    }

    function openScreen(key) {
        var def = prpScreens[key]
        if (!def)
            return false
        var item = prpScreenItems[key]
        if (!item) {
            console.log(log_id, "screen not available:", def.file)
            return false
        }
        openTabWindowByComponent(def.title, item, def.caption)
        return true
    }

    function menuGoods(barcode) {
        if (!openScreen("Goods"))
            return
        var item = prpScreenItems["Goods"]
        if (barcode !== undefined && barcode !== null && barcode !== "" && typeof item.findByBarcode === "function")
            item.findByBarcode(barcode)
    }

    // The keys follow the toolbar buttons: a menu with nothing usable in it does not open.
    function showSettingsMenu() {
        if (!prpIsAdmin || !anySettingsAvailable())
            return
        menuSettings.open()
    }
    function showReportsMenu() {
        if (!prpIsRetail || !anyReportAvailable())
            return
        menuReports.open()
    }
    function showAbout() {
        if (!prpAbout) {
            var component = Qt.createComponent(Params.formAbout)
            if (component.status !== Component.Ready) {
                console.log(log_id, "about form:", component.errorString())
                return
            }
            prpAbout = component.createObject(root, { "objectName": "fmAbout" })
        }
        prpAbout.open()
    }

    function onSettingsChosen(index) {
        var action = prpSettingsActions[index]
        if (action === undefined || !isSettingsActionAvailable(action))
            return
        if (action === "FirmSettings") {
            fmSettings.show()
            return
        }
        openScreen(action)
    }

    function handleKey(key) {
        switch (key) {
        case Qt.Key_F1: openScreen("CashDocuments"); return true
        case Qt.Key_F2: menuGoods(""); return true
        case Qt.Key_F3: openScreen("SalesGroup"); return true
        case Qt.Key_F4:
            if (!prpIsRetail)
                openScreen("PredChecks")
            return true
        case Qt.Key_F5: openScreen("Discount"); return true
        case Qt.Key_F6:
            if (prpIsRetail)
                openScreen("Contractors")
            return true
        case Qt.Key_F7:
            if (prpIsRetail)
                openScreen("WhDocuments")
            return true
        case Qt.Key_F11: showSettingsMenu(); return true
        case Qt.Key_F12: showReportsMenu(); return true
        case Qt.Key_F8: showAbout(); return true
        }
        return false
    }

    anchors.margins: 1
    border.width: 1
    border.color: Colors.btnCaptionColor
    gradient: GradientMain {}
    focus: true

    Component.onCompleted: loadScreens()
    onPrpScreenItemsChanged: fillMenus()
    Keys.onPressed: (event) => {
        if (root.handleKey(event.key))
            event.accepted = true
    }

    StackView {
        id: stack
        objectName: "stack"
        anchors.fill: parent
        anchors.margins: 1
        clip: true
    }

    ListModel { id: settingsMenuModel }
    ListModel { id: reportsMenuModel }

    // A menu entry whose screen is not there is shown greyed ("fldEnabled" false) and cannot be picked
    // with the mouse; picked by key, it does nothing.
    FmListBoxSelect {
        id: menuSettings
        objectName: "menuSettings"
        title: "Настройки"
        smallSize: true
        model: settingsMenuModel
        onDialogResultYes: root.onSettingsChosen(menuSettings.currentIndex)
    }

    FmListBoxSelect {
        id: menuReports
        objectName: "menuReports"
        title: "Отчеты"
        smallSize: true
        model: reportsMenuModel
        onDialogResultYes: {
            var key = root.prpReportKeys[menuReports.currentIndex]
            if (key !== undefined && root.isScreenAvailable(key))
                root.openScreen(key)
        }
    }

    FmSettings {
        id: fmSettings
        objectName: "fmSettings"
    }
}
