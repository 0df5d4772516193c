import QtQuick

// Test page of the report window until a report puts its own HTML there.
Item {
    property string htmlValue: {
        var html = "<html><body><h2 align=\"center\">Тестовая страница HTML</h2>"
        html += "<table width=\"100%\">"
        for (var i = 1; i <= 20; i++) {
            var num = (i < 10 ? "0" : "") + i
            html += "<tr><td>" + num + " Строка таблицы</td>"
            html += "<td align=\"right\"><b>Строка таблицы " + num + "</b></td></tr>"
        }
        html += "</table><hr></body></html>"
        return html
    }
}
