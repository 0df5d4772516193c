import QtQuick
import "../forms"

// What the goods catalog does with its marked items: delete them (after a check number), tie them to
// a price list or untie them, and print their price tags. Fills the page it serves, which shows the
// messages and counts or reloads the rows.
Item {
    id: root

    // The goods model, or null while it does not exist.
    property var prpModel: null

    signal showError(string text)
    signal showInfo(string text)
    // Price kinds were tied or untied: the page reads the goods again.
    signal reload()

    function deleteMarked() {
        var count = prpModel.getSelectedCount()
        if (count === 0) {
            showError("Нет выделенных товаров для удаления")
            return
        }
        fmCheckNumber.data1 = count * 3
        fmCheckNumber.text = "Удаление выделенных позиций (" + count + "). Введите проверочное число "
                             + (count * 3) + " для выполнения операции"
        fmCheckNumber.value = ""
        fmCheckNumber.show()
    }
    function askPriceKind(scenarioAdd) {
        if (prpModel.getSelectedCount() === 0) {
            showError("Для выполнения операции необходимо выделить один или несколько товаров")
            return
        }
        modelPricesLst.refresh()
        fmPriceKind.prpScenarioAdd = scenarioAdd
        fmPriceKind.title = scenarioAdd ? "Привязка прайса к товарам" : "Отвязка прайса от товаров"
        fmPriceKind.open()
    }

    function askPriceTags() {
        fmCopies.value = "1"
        fmCopies.show()
    }
    function choosePriceTagTemplate() {
        fmTemplates.ask()
    }
    function printPriceTags(templateValue) {
        if (prpModel.getSelectedCount() === 0) {
            showError("Для выполнения операции необходимо выделить один или несколько товаров")
            return
        }
        var copies = parseInt(fmCopies.value, 10)
        var path = prpModel.printPriceTagsOfSelected(templateValue, isNaN(copies) || copies <= 0 ? 1 : copies)
        if (path === "") {
            showError("При генерации файла ценников произошла ошибка: " + prpModel.getLastError())
            return
        }
        if (typeof print_helper !== "undefined") {
            showInfo(print_helper.savedFileText(path))
            print_helper.openUrl(path)
        }
    }

    FmQuery {
        id: fmCopies
        objectName: "fmCopies"
        text: "Введите число копий ценников (1 по умолчанию):"
        isIntegerMode: true
        onDialogResultYes: root.choosePriceTagTemplate()
    }

    PriceTagTemplateChoice {
        id: fmTemplates
        objectName: "fmTemplates"
        onChosen: (templateFile) => root.printPriceTags(templateFile)
    }

    FmQuery {
        id: fmCheckNumber
        objectName: "fmCheckNumber"
        property int data1: 0
        onDialogResultYes: {
            if (parseInt(fmCheckNumber.value, 10) !== fmCheckNumber.data1) {
                root.showError("Введено неверное проверочное число")
                return
            }
            // The model reloads its rows, which the page counts.
            root.prpModel.deleteAllSelected()
        }
    }

    FmListBoxSelect {
        id: fmPriceKind
        objectName: "fmPriceKind"
        property bool prpScenarioAdd: true
        smallSize: true
        hideValues: true
        model: typeof modelPricesLst !== "undefined" ? modelPricesLst : null
        onDialogResultYes: {
            if (fmPriceKind.currentIndex < 0 || fmPriceKind.currentIndex >= modelPrices.getRowsCount())
                return
            var changed = root.prpModel.addOrRemovePriceToGoods(fmPriceKind.prpScenarioAdd,
                                                                 modelPrices.getItemByIdx(fmPriceKind.currentIndex))
            // A goods item whose save failed is said, besides the count of those changed.
            var failure = root.prpModel.getLastError()
            if (failure !== "")
                root.showError(failure)
            root.showInfo("Изменено " + changed + " товар(ов)")
            root.reload()
        }
    }
}
