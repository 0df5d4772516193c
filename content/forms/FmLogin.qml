import QtQuick
import QtQuick.Controls
import "../components"
import "../components/Params.js" as Params
import "../components/Sizes.js" as Sizes

// Login form: server, login and password; the choice goes to "modelServers" on OK, which also keeps
// what the form remembers for the next sign-in.
DialogFrame {
    id: root

    readonly property string log_id: "FM_LOGIN    "
    // A form to type into as soon as it opens.
    prpReadFirst: false
    readonly property int prpMaxServers: 10
    // Address whose stored password is awaited; an answer for any other address is stale.
    property string prpPendingPasswordAddr: ""
    // Address whose password is being written on OK; the form closes once the store has answered.
    property string prpPendingWriteAddr: ""
    property string prpPendingServerAction: ""
    property bool prpFocusGiven: false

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
        chkRemember.checked = hasServers() && modelServers.rememberPasswordChosen()
        chooseServer(hasServers() ? modelServers.lastChosenIdx() : 0)
        if (hasServers())
            modelServers.clearSelectedCredentials()
        // Typing starts in the login field, without a click first: the form takes the keyboard from
        // the splash that was up before it.
        if (!prpFocusGiven) {
            prpFocusGiven = true
            root.requestActivate()
            edtLogin.forceActiveFocus()
        }
        // A remembered login is selected, so that typing another one replaces it.
        if (edtLogin.activeFocus)
            edtLogin.selectAll()
    }

    // A stored index may point past the list (servers deleted since) or be -1 (no server then): the
    // box then shows the last or the first server; it stays empty only while there is none.
    function validIndex(idx) {
        var count = cbServers.count
        if (count <= 0)
            return -1
        if (idx === undefined || idx === null || isNaN(idx) || idx < 0)
            return 0
        return Math.min(idx, count - 1)
    }
    function chooseServer(idx) {
        var valid = validIndex(idx)
        if (cbServers.currentIndex !== valid)
            cbServers.currentIndex = valid  // restores the login through onCurrentIndexChanged
        else
            restoreLogin()
    }

    function restoreLogin() {
        console.log(log_id, "restoreLogin")
        edtPassword.text = ""
        prpPendingPasswordAddr = ""
        var idx = cbServers.currentIndex
        edtLogin.text = hasServers() ? modelServers.storedLogin(idx) : ""
        if (!chkRemember.checked)
            return
        // A password an earlier version left in the settings file is offered once; OK moves it into
        // the credential store and wipes the file copy.
        var earlier = hasServers() ? modelServers.earlierPassword(idx) : ""
        if (earlier !== "")
            edtPassword.text = earlier
        var addr = serverAddr(idx)
        if (addr !== "" && hasCredentialStore()) {
            prpPendingPasswordAddr = addr
            credentialStore.readPassword(addr)
        }
    }

    function showMessage(text) {
        var component = Qt.createComponent(Params.formErrorT)
        if (component.status !== Component.Ready) {
            console.log(log_id, "error form:", component.errorString())
            return null
        }
        var form = component.createObject(root)
        // Set after creation: the error form takes "soErrorText" first when it becomes visible.
        form.text = text
        form.show()
        return form
    }

    function acceptLogin() {
        if (prpPendingWriteAddr !== "")
            return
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
        console.log(log_id, "storeLogin")
        var addr = serverAddr(idx)
        var password = edtPassword.text
        var remember = chkRemember.checked
        var writeAddr = ""
        if (hasServers()) {
            modelServers.storeSignIn(idx, edtLogin.text, remember)
            writeAddr = modelServers.keepPassword(hasCredentialStore() ? credentialStore : null, idx, password,
                                                  remember)
            modelServers.rememberSelectedCredentials(idx, edtLogin.text, password)
        }
        prpPendingPasswordAddr = ""
        if (!remember || addr === "") {
            root.close()
            return
        }
        if (writeAddr === "") {
            rememberFailed("")
            return
        }
        // The form stays until the store answers, so that a failure can still be told here.
        prpPendingWriteAddr = writeAddr
    }

    function onPasswordWritten(addr, ok) {
        if (prpPendingWriteAddr === "" || addr !== prpPendingWriteAddr)
            return
        prpPendingWriteAddr = ""
        if (ok)
            root.close()
        else
            rememberFailed(credentialStore.getError())
    }

    // Without a working credential store nothing can be remembered. The option is switched off, so
    // the user is told once instead of the store failing again at every sign-in; the sign-in itself
    // goes on when the message is closed. The store's reason, in Russian, says why; without one the
    // store is unavailable.
    function rememberFailed(reason) {
        console.log(log_id, "password not remembered")
        if (hasServers())
            modelServers.setRememberPasswordChosen(false)
        chkRemember.checked = false
        var why = reason !== undefined && reason !== null && reason !== "" ? reason : "Хранилище паролей недоступно"
        var text = "Пароль не запомнен: " + why.charAt(0).toLowerCase() + why.slice(1)
        if (!/[.!?]$/.test(text))
            text += "."
        var form = showMessage(text)
        if (!form) {
            root.close()
            return
        }
        form.visibleChanged.connect(function () {
            if (!form.visible)
                root.close()
        })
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
                // The new entry is the one just made, at the end of the list. What was typed is for
                // this server: it stays instead of the (empty) remembered login of the new entry.
                var typedLogin = edtLogin.text
                var typedPassword = edtPassword.text
                cbServers.currentIndex = cbServers.count - 1
                prpPendingPasswordAddr = ""
                edtLogin.text = typedLogin
                edtPassword.text = typedPassword
            } else {
                var idx = cbServers.currentIndex
                var oldAddr = serverAddr(idx)
                modelServers.updateServerByIdx(idx, fmQuery.data1, value)
                cbServers.currentIndex = idx
                forgetPasswordIfUnused(oldAddr)
            }
        }
    }
    // Return or Enter in the server box signs in, as in the fields; with the list open they pick an
    // entry. The box takes them for itself either way, so they never reach the frame.
    function serverBoxEnter(event) {
        if (cbServers.popup.visible) {
            event.accepted = false
            return
        }
        acceptLogin()
    }
    function forgetPasswordIfUnused(addr) {
        if (addr !== "" && !addrInUse(addr) && hasCredentialStore())
            credentialStore.deletePassword(addr)
    }

    title: "Vorel Retail - подключение к серверу"
    // Drawn for the default font; a larger font grows the form and everything on it alike.
    width: Sizes.px(500)
    height: Sizes.px(400)
    visible: true
    prpFontPointSize: typeof main_helper !== "undefined" ? main_helper.fontDialog : 13
    prpRaised: true

    // Return or Enter in a field or on the check box signs in; the buttons and the server box take
    // them for themselves.
    onEnterPressed: acceptLogin()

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
        function onSgnPasswordWritten(addr, ok) {
            root.onPasswordWritten(addr, ok)
        }
    }

    Grid {
        id: grid
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.topMargin: Sizes.px(60)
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
            width: Sizes.px(320)
            focus: true
            font.pointSize: root.prpFontPointSize
            background: ShadowFrame {}
            onActiveFocusChanged: {
                if (activeFocus)
                    selectAll()
            }
        }

        Text {
            text: "Пароль"
            color: "white"
            font.pointSize: root.prpFontPointSize
        }
        TextField {
            id: edtPassword
            objectName: "edtPassword"
            width: Sizes.px(320)
            echoMode: TextInput.Password
            font.pointSize: root.prpFontPointSize
            background: ShadowFrame {}
        }

        Item { width: 1; height: 1 }
        CheckBox {
            id: chkRemember
            objectName: "chkRemember"
            text: " запомнить"
            font.pointSize: root.prpFontPointSize
            palette.windowText: "white"
        }

        Text {
            text: "Сервер"
            color: "white"
            font.pointSize: root.prpFontPointSize
        }
        ComboBox {
            id: cbServers
            objectName: "cbServers"
            width: Sizes.px(320)
            // As high as the fields above, so a larger font never cuts the server's name.
            height: Math.max(implicitHeight, edtPassword.height)
            textRole: "text"
            font.pointSize: root.prpFontPointSize
            // With the list open, Return, Enter and Esc belong to the list: they pick or
            // drop an entry and leave the form as it is.
            displayText: count > 0 ? currentText : "(нет серверов)"
            onCurrentIndexChanged: root.restoreLogin()
            Keys.onReturnPressed: (event) => root.serverBoxEnter(event)
            Keys.onEnterPressed: (event) => root.serverBoxEnter(event)
        }

        Item { width: 1; height: 1 }
        Row {
            spacing: 10
            SButton {
                objectName: "btnDeleteServer"
                font.pointSize: root.prpFontPointSize
                designWidth: 100
                text: "Удалить"
                onClicked: root.deleteServer()
            }
            SButton {
                objectName: "btnCreateServer"
                font.pointSize: root.prpFontPointSize
                designWidth: 100
                text: "Создать"
                onClicked: root.createServer()
            }
            SButton {
                objectName: "btnEditServer"
                font.pointSize: root.prpFontPointSize
                designWidth: 100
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
            // The entry below moves into the deleted one's place; past the end the box takes the
            // new last entry, and it is empty only when no server is left.
            root.chooseServer(fmConfirmDelete.data1)
        }
    }
}
