import QtQuick
import "../components"
import "../components/Sizes.js" as Sizes

// A user: login (fixed once created), name, password and roles.
EditFormWindow {
    id: root

    property bool prpIsAdmin: false
    property int prpRoles: 0

    log_id: "EDIT_USER"
    height: Sizes.fit(600, Screen.desktopAvailableHeight)
    prpTitleNew: "Создание нового пользователя"
    prpTitleEdit: "Редактирование пользоваттеля"
    // A new user needs a login and a password of four characters or more; an edited one keeps its
    // password unless a new one is typed, of any length.
    prpCanSave: (!modeNew || edtLogin.text.length > 3)
                && edtName.text.length > 3
                && (!modeNew || edtPassword.text.length > 3)
                && prpRoles !== 0

    onOpened: {
        if (typeof main_helper === "undefined" || typeof modelUsers === "undefined")
            return
        prpRoles = 0
        edtLogin.text = ""
        edtName.text = ""
        edtPassword.text = ""
        prpIsAdmin = false
        if (modeNew) {
            dataItem = modelUsers.getEmpty()
            edtLogin.focusField()
        } else {
            edtName.text = modelUsers.getUserParam(dataItem, "Name")
            edtLogin.text = modelUsers.getUserParam(dataItem, "Id")
            prpIsAdmin = edtLogin.text.toLowerCase() === "admin"
            prpRoles = modelUsers.getUserParam(dataItem, "RoleFlag")
            edtName.focusField()
        }
        roles.roles = prpRoles
        roles.initCheckedByRoles()
        edtLogin.field.deselect()
        edtName.field.deselect()
    }
    onWriteFields: {
        if (modeNew)
            dataItem = modelUsers.setUserParam(dataItem, "Id", edtLogin.text)
        dataItem = modelUsers.setUserParam(dataItem, "Name", edtName.text.trim())
        dataItem = modelUsers.setUserParam(dataItem, "RoleFlag", prpRoles)
        var password = edtPassword.text.trim()
        if (password !== "")
            dataItem = modelUsers.setUserParam(dataItem, "Password", password)
    }

    FormTextRow {
        id: edtLogin
        objectName: "edtLogin"
        label: "Логин"
        readOnly: !root.modeNew
        onAccepted: root.fnOnOkBtnPress()
    }
    FormTextRow {
        id: edtName
        objectName: "edtName"
        label: "Имя пользователя"
        onAccepted: root.fnOnOkBtnPress()
    }
    FormTextRow {
        id: edtPassword
        objectName: "edtPassword"
        label: "Пароль"
        echoMode: TextInput.Password
        placeholderText: root.modeNew ? "" : "введите для смены пароля"
        onAccepted: root.fnOnOkBtnPress()
    }
    Row {
        spacing: 10
        OText {
            width: Sizes.px(170)
            text: "Роли пользователя"
            wrapMode: Text.WordWrap
        }
        RolesCheckboxes {
            id: roles
            objectName: "roles"
            prpIsAdmin: root.prpIsAdmin
            onChanged: root.prpRoles = roles.roles
        }
    }
}
