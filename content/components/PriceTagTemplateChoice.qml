import QtQuick
import "../forms"

// The choice of a price-tag template of the goods catalog; "chosen" carries the template's file.
FmListBoxSelect {
    id: root

    signal chosen(string templateFile)

    function ask() {
        templates.clear()
        if (typeof modelGoods !== "undefined" && modelGoods !== null) {
            var list = modelGoods.getPriceTagsTemplatesList()
            for (var i = 0; i < list.length; i++)
                templates.append({ "fldText": list[i].fldText, "fldValue": list[i].fldValue })
        }
        open()
    }

    title: "Выберите шаблон для печати"
    smallSize: true
    model: ListModel { id: templates }
    onDialogResultYes: {
        if (currentIndex >= 0 && currentIndex < templates.count)
            chosen(templates.get(currentIndex).fldValue)
    }
}
