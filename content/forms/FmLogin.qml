import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Qt.labs.settings
import "../components"
import "../components/ColorsMain.js" as Colors
import "../components/Params.js" as Params

// Login form: server, login and password; the choice goes to "modelServers" on OK.
Window {
    id: root

    readonly property string log_id: "FM_LOGIN    "
    readonly property int prpMaxServers: 10
    property real prpFontPointSize: typeof main_helper !== "undefined" ? main_helper.fontDialog : 13
    // Address whose stored password is awaited; an answer for any other address is stale.
    property string prpPendingPasswordAddr: ""
    property string prpPendingServerAction: ""

    function hasServers() {
        return typeof modelServers !== "undefined" && modelServers !== null
    }
    function hasCredentialStore() {
        return typeof credentialStore !== "undefined" && credentialStore !== null
    }
    function serverAddr(idx) {
        return hasServers() && idx >= 0 ? modelServers.getAddrByIdx(idx) : ""
    }
    function serverCount() {
        return hasServers() ? modelServers.rowCount() : 0
    }
    function addrInUse(addr) {
        for (var i = 0; i < serverCount(); i++) {
            if (serverAddr(i) === addr)
                return true
        }
        return false
    }

    function setup() {
        if (hasServers() && cbServers.model !== modelServers)
            cbServers.model = modelServers
        chkRemember.checked = settings.settingStorePassword
        if (cbServers.currentIndex !== settings.settingServersList && settings.settingServersList < cbServers.count)
            cbServers.currentIndex = settings.settingServersList
        restoreLogin()
        if (hasServers())
            modelServers.clearSelectedCredentials()
    }

    function restoreLogin() {
        console.log(log_id, "restoreLogin")
        edtPassword.text = ""
        prpPendingPasswordAddr = ""
        var idx = cbServers.currentIndex
        var login = settings.value(idx + "__login", "")
        var fromEarlierVersion = false
        if (login === undefined || login === null || login === "") {
            login = settings.settingLogin
            fromEarlierVersion = true
        }
        edtLogin.text = login === undefined || login === null ? "" : login
        if (!chkRemember.checked)
            return
        // Passwords kept in the settings file by earlier versions are still offered once; OK moves
        // them into the credential store and wipes the file copy.
        var legacy = fromEarlierVersion ? settings.settingPassword
                                        : decodeLegacy(settings.value(idx + "__password", ""))
        if (legacy !== undefined && legacy !== null && legacy !== "")
            edtPassword.text = legacy
        var addr = serverAddr(idx)
        if (addr !== "" && hasCredentialStore()) {
            prpPendingPasswordAddr = addr
            credentialStore.readPassword(addr)
        }
    }

    function decodeLegacy(value) {
        if (value === undefined || value === null || value === "")
            return ""
        try {
            return Qt.atob(value)
        } catch (e) {
            return ""
        }
    }

    function showMessage(text) {
        var component = Qt.createComponent(Params.formErrorT)
        if (component.status !== Component.Ready) {
            console.log(log_id, "error form:", component.errorString())
            return
        }
        var form = component.createObject(root)
        // Set after creation: the error form takes "soErrorText" first when it becomes visible.
        form.text = text
        form.show()
    }

    function acceptLogin() {
        edtLogin.text = edtLogin.text.trim()
        edtPassword.text = edtPassword.text.trim()
        if (edtLogin.text.length < 3) {
            showMessage("Логин не может быть короче 3-х символов")
            return
        }
        if (edtPassword.text.length < 3) {
            showMessage("Пароль не может быть короче 3-х символов")
            return
        }
        var idx = cbServers.currentIndex
        settings.settingStorePassword = chkRemember.checked
        settings.settingServersList = idx
        console.log(log_id, "storeLogin")
        if (idx >= 0)
            settings.setValue(idx + "__login", edtLogin.text)
        var addr = serverAddr(idx)
        if (addr !== "" && hasCredentialStore()) {
            if (chkRemember.checked)
                credentialStore.writePassword(addr, edtPassword.text)
            else
                credentialStore.deletePassword(addr)
        }
        wipeLegacyPasswords(idx)
        if (hasServers())
            modelServers.rememberSelectedCredentials(idx, edtLogin.text, edtPassword.text)
        prpPendingPasswordAddr = ""
        root.close()
    }

    function wipeLegacyPasswords(idx) {
        var stored = settings.value(idx + "__password", "")
        if (stored !== undefined && stored !== null && stored !== "")
            settings.setValue(idx + "__password", "")
        if (settings.settingPassword !== "")
            settings.settingPassword = ""
    }

    function createServer() {
        if (serverCount() >= prpMaxServers) {
            showMessage("Достигнуто максимальное количество указанных серверов")
            return
        }
        prpPendingServerAction = "createName"
        askServer("Запрос", "Введите название нового сервера", "")
    }
    function editServer() {
        if (serverCount() === 0) {
            showMessage("Не указан ни один сервер")
            return
        }
        prpPendingServerAction = "editName"
        askServer("Запрос", "Изменение названия сервера", cbServers.currentText)
    }
    function deleteServer() {
        if (serverCount() === 0)
            return
        fmConfirmDelete.text = "Подтвердите удаление сервера [" + cbServers.currentText + "]"
        fmConfirmDelete.data1 = cbServers.currentIndex
        fmConfirmDelete.data2 = serverAddr(cbServers.currentIndex)
        fmConfirmDelete.show()
    }
    function askServer(title, text, value) {
        fmQuery.title = title
        fmQuery.text = text
        fmQuery.value = value
        fmQuery.show()
    }
    function onQueryAnswered(value) {
        var action = prpPendingServerAction
        prpPendingServerAction = ""
        if (action === "createName" || action === "editName") {
            if (value.length < 3) {
                showMessage("Слишком короткое название")
                return
            }
            fmQuery.data1 = value
            prpPendingServerAction = action === "createName" ? "createAddr" : "editAddr"
            if (action === "createName")
                askServer("Запрос", "Введите адрес нового сервера", "")
            else
                askServer("Запрос", "Изменение адреса подключения", serverAddr(cbServers.currentIndex))
            return
        }
        if (action === "createAddr" || action === "editAddr") {
            if (value.length < 3) {
                showMessage("Слишком короткое значение адреса")
                return
            }
            if (action === "createAddr") {
                modelServers.addNewServer(fmQuery.data1, value)
                // The new entry is the one just made, at the end of the list.
                cbServers.currentIndex = cbServers.count - 1
            } else {
                var idx = cbServers.currentIndex
                var oldAddr = serverAddr(idx)
                modelServers.updateServerByIdx(idx, fmQuery.data1, value)
                cbServers.currentIndex = idx
                forgetPasswordIfUnused(oldAddr)
            }
        }
    }
    function forgetPasswordIfUnused(addr) {
        if (addr !== "" && !addrInUse(addr) && hasCredentialStore())
            credentialStore.deletePassword(addr)
    }

    flags: Qt.Dialog | Qt.FramelessWindowHint
    modality: Qt.ApplicationModal
    title: "Vorel Retail - подключение к серверу"
    width: 500
    height: 400
    minimumWidth: 500
    maximumWidth: 500
    minimumHeight: 400
    maximumHeight: 400
    color: "grey"
    visible: true

    Settings {
        id: settings
        category: "Login"
        property bool settingStorePassword: false
        property int settingServersList: 0
        property string settingLogin: ""
        property string settingPassword: ""
    }

    Timer {
        id: tmSetup
        objectName: "tmSetup"
        interval: 50
        repeat: false
        running: true
        triggeredOnStart: true
        onTriggered: root.setup()
    }

    Connections {
        target: root.hasCredentialStore() ? credentialStore : null
        ignoreUnknownSignals: true
        function onSgnPasswordRead(addr, found, password) {
            if (addr !== root.prpPendingPasswordAddr)
                return
            root.prpPendingPasswordAddr = ""
            if (found && chkRemember.checked && addr === root.serverAddr(cbServers.currentIndex))
                edtPassword.text = password
        }
    }

    Rectangle {
        id: pane
        anchors.fill: parent
        anchors.rightMargin: 4
        anchors.bottomMargin: 4
        color: Colors.darkGradientColor
        border.width: 2
        border.color: Colors.btnBorderColor
        radius: 5

        ShadowEffect {
            offsetX: 4
            offsetY: 4
            blurRadius: 6
        }

        Item {
            id: keysRoot
            anchors.fill: parent
            focus: true
            Keys.onEscapePressed: root.close()

            Text {
                objectName: "txtTitle"
                anchors.top: parent.top
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.topMargin: 12
                text: root.title
                color: "white"
                font.pointSize: root.prpFontPointSize
            }

            CloseCross {
                objectName: "btnClose"
                onClicked: root.close()
            }

            Grid {
                id: grid
                anchors.top: parent.top
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.topMargin: 60
                columns: 2
                columnSpacing: 10
                rowSpacing: 10
                verticalItemAlignment: Grid.AlignVCenter

                Text {
                    text: "Логин"
                    color: "white"
                    font.pointSize: root.prpFontPointSize
                }
                TextField {
                    id: edtLogin
                    objectName: "edtLogin"
                    width: 320
                    focus: true
                    font.pointSize: root.prpFontPointSize
                    background: ShadowFrame {}
                    Keys.onReturnPressed: root.acceptLogin()
                    Keys.onEnterPressed: root.acceptLogin()
                    Keys.onEscapePressed: root.close()
                }

                Text {
                    text: "Пароль"
                    color: "white"
                    font.pointSize: root.prpFontPointSize
                }
                TextField {
                    id: edtPassword
                    objectName: "edtPassword"
                    width: 320
                    echoMode: TextInput.Password
                    font.pointSize: root.prpFontPointSize
                    background: ShadowFrame {}
                    Keys.onReturnPressed: root.acceptLogin()
                    Keys.onEnterPressed: root.acceptLogin()
                    Keys.onEscapePressed: root.close()
                }

                Item { width: 1; height: 1 }
                CheckBox {
                    id: chkRemember
                    objectName: "chkRemember"
                    text: " запомнить"
                    font.pointSize: root.prpFontPointSize
                    palette.windowText: "white"
                    Keys.onReturnPressed: root.acceptLogin()
                    Keys.onEnterPressed: root.acceptLogin()
                    Keys.onEscapePressed: root.close()
                }

                Text {
                    text: "Сервер"
                    color: "white"
                    font.pointSize: root.prpFontPointSize
                }
                ComboBox {
                    id: cbServers
                    objectName: "cbServers"
                    width: 320
                    textRole: "text"
                    font.pointSize: root.prpFontPointSize
                    onCurrentIndexChanged: root.restoreLogin()
                    Keys.onReturnPressed: root.acceptLogin()
                    Keys.onEnterPressed: root.acceptLogin()
                    Keys.onEscapePressed: root.close()
                }

                Item { width: 1; height: 1 }
                Row {
                    spacing: 10
                    SButton {
                        objectName: "btnDeleteServer"
                        font.pointSize: root.prpFontPointSize
                        width: 100
                        text: "Удалить"
                        onClicked: root.deleteServer()
                    }
                    SButton {
                        objectName: "btnCreateServer"
                        font.pointSize: root.prpFontPointSize
                        width: 100
                        text: "Создать"
                        onClicked: root.createServer()
                    }
                    SButton {
                        objectName: "btnEditServer"
                        font.pointSize: root.prpFontPointSize
                        width: 100
                        text: "Изменить"
                        onClicked: root.editServer()
                    }
                }
            }

            Row {
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 20
                spacing: 20
                SButton {
                    objectName: "btnOk"
                    font.pointSize: root.prpFontPointSize
                    text: "OK"
                    onClicked: root.acceptLogin()
                }
                SButton {
                    objectName: "btnCancel"
                    font.pointSize: root.prpFontPointSize
                    text: "Отмена"
                    onClicked: root.close()
                }
            }
        }
    }

    FmQuery {
        id: fmQuery
        objectName: "fmQuery"
        property string data1: ""
        onDialogResultYes: root.onQueryAnswered(fmQuery.value.trim())
        onDialogResult: (okPressed) => {
            if (!okPressed)
                root.prpPendingServerAction = ""
        }
    }

    FmMessageBoxYN {
        id: fmConfirmDelete
        objectName: "fmConfirmDelete"
        title: "Подтверждение"
        onDialogResultYes: {
            modelServers.deleteServerByIdx(fmConfirmDelete.data1)
            root.forgetPasswordIfUnused(fmConfirmDelete.data2)
        }
    }
}
