import QtQuick
import QtQuick.Controls
import "../forms"
import "Sizes.js" as Sizes

// The price kinds of the goods item being edited, with its special price in each.
Rectangle {
    id: root

    property real prpFontPointSize: typeof main_helper !== "undefined" ? main_helper.fontNormal : 10
    readonly property bool prpHasRows: lstPrices.count > 0
    // Two buttons a row, each as drawn or narrower where the list has less room (never narrower than its caption).
    readonly property real prpButtonDesignWidth: Math.min(125, (width - 12) / 2 / Sizes.scale())

    function setSpecialPrice(text) {
        // The forms' own number parser: a decimal comma taken, rounded as the records round (2.675 gives 2.68).
        var value = main_helper.parsedNumber(text, 2, false)
        if (isNaN(value)) {
            main_helper.showError("Введена неверная сумма")
            return
        }
        modelPricesInGoodLst.setPriceByIdx(lstPrices.currentIndex, true, value)
    }

    color: "transparent"
    border.width: 1
    border.color: "white"
    radius: 4

    MyListView {
        id: lstPrices
        objectName: "lstPrices"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: rowButtons.top
        anchors.margins: 4
        prpDefaultText2: "-.--"
        prpText1Width: 0.6
        fontPointSize: root.prpFontPointSize
        model: typeof modelPricesInGoodLst !== "undefined" ? modelPricesInGoodLst : null
    }

    Grid {
        id: rowButtons
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 4
        columns: 2
        spacing: 4

        SButton {
            objectName: "btnAddPrice"
            text: "Добавить"
            designWidth: root.prpButtonDesignWidth
            designHeight: 30
            onClicked: {
                modelPricesLst.refresh()
                fmAddPrice.open()
            }
        }
        SButton {
            objectName: "btnRemovePrice"
            text: "Убрать"
            designWidth: root.prpButtonDesignWidth
            designHeight: 30
            onClicked: {
                if (root.prpHasRows)
                    modelPricesInGoodLst.deleteItem(lstPrices.currentIndex)
            }
        }
        SButton {
            objectName: "btnSetPrice"
            text: "Устан.цену"
            designWidth: root.prpButtonDesignWidth
            designHeight: 30
            onClicked: {
                if (!root.prpHasRows)
                    return
                fmPrice.value = ""
                fmPrice.show()
            }
        }
        SButton {
            objectName: "btnResetPrice"
            text: "Сброс цены"
            designWidth: root.prpButtonDesignWidth
            designHeight: 30
            onClicked: {
                if (root.prpHasRows)
                    modelPricesInGoodLst.setPriceByIdx(lstPrices.currentIndex, false, 0)
            }
        }
    }

    FmListBoxSelect {
        id: fmAddPrice
        objectName: "fmAddPrice"
        // Centred in the whole form: over the narrow price column it would hang past the form's edge.
        parent: Overlay.overlay
        title: "Добавление прайса"
        smallSize: true
        hideValues: true
        model: typeof modelPricesLst !== "undefined" ? modelPricesLst : null
        onDialogResultYes: {
            if (fmAddPrice.currentIndex >= 0 && fmAddPrice.currentIndex < modelPrices.getRowsCount())
                modelPricesInGoodLst.addPrice(modelPrices.getItemByIdx(fmAddPrice.currentIndex))
        }
    }

    FmQuery {
        id: fmPrice
        objectName: "fmPrice"
        text: "Установка специальной цены"
        onDialogResultYes: root.setSpecialPrice(fmPrice.value)
    }
}
