import QtQuick
import QtQuick.Window
import QtQuick.Controls
import "../components"
import "../components/Sizes.js" as Sizes

// The settings of one cash server: storage place, price kind, sales point, working hours, the
// users allowed on it and the default cashier of each cash box.
EditFormWindow {
    id: root

    // Anything changed since the form opened: only then is there something to save.
    property bool prpChanged: false
    property bool prpFilling: false

    function fnLoadModelUsersFromDataList() {
        modelCommonIdName2.fillIdFromMap(modelUsers.getUsersMapWithNames(modelCashServers.getUsersList(dataItem)))
        lstUsers.model = modelCommonIdName2
    }
    function fnReloadModelUsers() {
        modelCommonIdName1.loadFromListModel(modelUsersLst)
        modelCommonIdName1.excludeIds(modelCommonIdName2.getIdList())
        fmAddUser.model = modelCommonIdName1
    }
    function fnLoadModelPrices() {
        modelPrices.resetFilters()
        modelPricesLst.refresh()
        modelCommonIdName5.loadFromListModel(modelPricesLst)
        modelCommonIdName5.appendIdName("", "-не назначен-")
        cbxPrice.model = modelCommonIdName5
        cbxPrice.currentIndex = modelCommonIdName5.getIndexOf(modeNew ? "" : modelCashServers.getCashServerParam(dataItem, "PriceId"))
    }
    function checkCorrect() {
        if (!prpFilling)
            prpChanged = true
    }

    log_id: "EDIT_CASHSRV"
    width: Sizes.fit(1000, Screen.desktopAvailableWidth)
    height: Sizes.fit(720, Screen.desktopAvailableHeight)
    prpTitleNew: "Настройка нового кассового сервера"
    prpTitleEdit: "Редактирование кассового сервера"
    prpCanSave: prpChanged
    prpRefusal: typeof modelCashServers !== "undefined" ? modelCashServers.defaultCashiersError(edtDefaultCashiers.text) : ""

    onOpened: {
        cbxStorage.currentIndex = -1
        if (typeof modelCashServers === "undefined")
            return
        prpFilling = true
        modelUsers.resetFilters()
        modelUsers.loadData()
        modelRsStorages.resetFilters()
        modelRsStorages.loadData()
        cbxStorage.model = modelRsStoragesLst
        if (modeNew) {
            dataItem = modelCashServers.getEmpty()
            cbxStorage.currentIndex = -1
            edtAddress.text = ""
            edtRetailName.text = ""
            edtWorkingHours.text = ""
            edtDefaultCashiers.text = ""
        } else {
            cbxStorage.currentIndex = modelRsStorages.getIndexOf(modelCashServers.getCashServerParam(dataItem, "Storage"))
            edtAddress.text = modelCashServers.getCashServerParam(dataItem, "Address")
            edtRetailName.text = modelCashServers.getCashServerParam(dataItem, "RetailName")
            edtWorkingHours.text = modelCashServers.getCashServerParam(dataItem, "WorkingHours")
            edtDefaultCashiers.text = modelCashServers.getCashServerParam(dataItem, "DefaultCashiers")
        }
        fnLoadModelUsersFromDataList()
        fnReloadModelUsers()
        fnLoadModelPrices()
        prpChanged = false
        prpFilling = false
        cbxStorage.forceActiveFocus()
    }
    onWriteFields: {
        // With no storage place chosen the record keeps the one it had.
        if (cbxStorage.currentIndex >= 0)
            dataItem = modelCashServers.setStorage(dataItem, modelRsStorages.getItemByIdx(cbxStorage.currentIndex))
        dataItem = modelCashServers.setUsersList(dataItem, modelCommonIdName2.getIdList())
        dataItem = modelCashServers.setCashServerParam(dataItem, "PriceId", modelCommonIdName5.getIdByIndex(cbxPrice.currentIndex))
        dataItem = modelCashServers.setCashServerParam(dataItem, "Address", edtAddress.text)
        dataItem = modelCashServers.setCashServerParam(dataItem, "RetailName", edtRetailName.text)
        dataItem = modelCashServers.setCashServerParam(dataItem, "WorkingHours", edtWorkingHours.text)
        dataItem = modelCashServers.setCashServerParam(dataItem, "DefaultCashiers", edtDefaultCashiers.text)
    }

    Row {
        spacing: 10
        OText {
            width: Sizes.px(170)
            anchors.verticalCenter: parent.verticalCenter
            text: "Место хранения"
        }
        ComboBox {
            id: cbxStorage
            objectName: "cbxStorage"
            width: Sizes.px(300)
            textRole: "fldText"
            valueRole: "fldValue"
            onCurrentIndexChanged: root.checkCorrect()
            Keys.onReturnPressed: (event) => root.enterInChoice(event, cbxStorage)
            Keys.onEnterPressed: (event) => root.enterInChoice(event, cbxStorage)
        }
    }
    Row {
        spacing: 10
        OText {
            width: Sizes.px(170)
            anchors.verticalCenter: parent.verticalCenter
            text: "Прайс"
        }
        ComboBox {
            id: cbxPrice
            objectName: "cbxPrice"
            width: Sizes.px(300)
            textRole: "fldText"
            valueRole: "fldValue"
            onCurrentIndexChanged: root.checkCorrect()
            Keys.onReturnPressed: (event) => root.enterInChoice(event, cbxPrice)
            Keys.onEnterPressed: (event) => root.enterInChoice(event, cbxPrice)
        }
    }
    FormTextRow {
        id: edtAddress
        objectName: "edtAddress"
        label: "Адрес"
        fieldWidth: 700
        onTextChanged: root.checkCorrect()
        onAccepted: root.fnOnOkBtnPress()
    }
    FormTextRow {
        id: edtRetailName
        objectName: "edtRetailName"
        label: "Наименование"
        fieldWidth: 700
        onTextChanged: root.checkCorrect()
        onAccepted: root.fnOnOkBtnPress()
    }
    FormMemoRow {
        id: edtWorkingHours
        objectName: "edtWorkingHours"
        label: "Время работы"
        fieldWidth: 700
        fieldHeight: 100
        prpHeightGrows: false
        onTextChanged: root.checkCorrect()
    }
    Row {
        spacing: 10
        OText {
            width: Sizes.px(170)
            text: "Пользователи"
        }
        // The list scrolls: at a large font it keeps its height as drawn, and leaves its buttons room.
        Rectangle {
            width: Math.min(Sizes.px(500), Sizes.room(Window.width, Sizes.px(170) + Sizes.px(100) + 2 * parent.spacing))
            height: 200
            color: "transparent"
            border.width: 1
            border.color: "white"
            radius: 4

            MyListView {
                id: lstUsers
                objectName: "lstUsers"
                anchors.fill: parent
                anchors.margins: 4
                prpText1Width: 0.6
                fontPointSize: root.prpFontPointSize
            }
        }
        Column {
            spacing: 10
            SButton {
                objectName: "btnAddUser"
                text: "Добавить"
                onClicked: fmAddUser.open()
            }
            SButton {
                objectName: "btnRemoveUser"
                text: "Удалить"
                onClicked: {
                    if (lstUsers.currentIndex < 0 || lstUsers.currentIndex >= lstUsers.count)
                        return
                    modelCommonIdName2.removeById(modelCommonIdName2.getIdByIndex(lstUsers.currentIndex))
                    root.fnReloadModelUsers()
                    root.checkCorrect()
                }
            }
        }
    }
    FormTextRow {
        id: edtDefaultCashiers
        objectName: "edtDefaultCashiers"
        label: "Кассир по умолч."
        fieldWidth: 700
        placeholderText: "добавляйте пары СКО=логин через пробел"
        onTextChanged: root.checkCorrect()
        onAccepted: root.fnOnOkBtnPress()
    }

    FmListBoxSelect {
        id: fmAddUser
        objectName: "fmAddUser"
        title: "Добавление пользователя"
        smallSize: true
        onDialogResultYes: {
            if (fmAddUser.currentIndex < 0 || fmAddUser.currentIndex >= modelCommonIdName1.rowCount())
                return
            modelCommonIdName2.appendIdName(fmAddUser.selectedValue, fmAddUser.selectedText)
            root.fnReloadModelUsers()
            root.checkCorrect()
        }
    }
}
