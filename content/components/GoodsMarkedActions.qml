import QtQuick
import "../forms"

// What the goods catalog does with its marked items: delete them (after a check number), tie them to
// a price list or untie them, and print their price tags. Fills the page it serves.
Item {
    id: root

    // The goods page: its model, its messages and its reload.
    property var page: null

    function deleteMarked() {
        var count = page.prpModel.getSelectedCount()
        if (count === 0) {
            page.showError("Нет выделенных товаров для удаления")
            return
        }
        fmCheckNumber.data1 = count * 3
        fmCheckNumber.text = "Удаление выделенных позиций (" + count + "). Введите проверочное число "
                             + (count * 3) + " для выполнения операции"
        fmCheckNumber.value = ""
        fmCheckNumber.show()
    }
    function askPriceKind(scenarioAdd) {
        if (page.prpModel.getSelectedCount() === 0) {
            page.showError("Для выполнения операции необходимо выделить один или несколько товаров")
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
        if (page.prpModel.getSelectedCount() === 0) {
            page.showError("Для выполнения операции необходимо выделить один или несколько товаров")
            return
        }
        var copies = parseInt(fmCopies.value, 10)
        var path = page.prpModel.printPriceTagsOfSelected(templateValue, isNaN(copies) || copies <= 0 ? 1 : copies)
        if (path === "") {
            page.showError("При генерации файла ценников произошла ошибка: " + page.prpModel.getLastError())
            return
        }
        if (typeof print_helper !== "undefined") {
            page.showInfo(print_helper.savedFileText(path))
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
        onChosen: (templateFile) => root.page.printPriceTags(templateFile)
    }

    FmQuery {
        id: fmCheckNumber
        objectName: "fmCheckNumber"
        property int data1: 0
        onDialogResultYes: {
            if (parseInt(fmCheckNumber.value, 10) !== fmCheckNumber.data1) {
                root.page.showError("Введено неверное проверочное число")
                return
            }
            root.page.prpModel.deleteAllSelected()
            root.page.prpRowsCount = root.page.prpModel.getRowsCount()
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
            var changed = root.page.prpModel.addOrRemovePriceToGoods(fmPriceKind.prpScenarioAdd,
                                                                      modelPrices.getItemByIdx(fmPriceKind.currentIndex))
            // A goods item whose save failed is said, besides the count of those changed.
            var failure = root.page.prpModel.getLastError()
            if (failure !== "")
                root.page.showError(failure)
            root.page.showInfo("Изменено " + changed + " товар(ов)")
            root.page.updateFiltersAndLoadData()
        }
    }
}
