import QtQuick
import Qt.labs.qmlmodels

// Shown by every table until its real model is ready.
TableModel {
    TableModelColumn { display: "column0" }
    TableModelColumn { display: "column1" }
    TableModelColumn { display: "column2" }
    TableModelColumn { display: "column3" }

    rows: [
        { "column0": 1, "column1": "Apple", "column2": "Granny Smith", "column3": 1.50 },
        { "column0": 2, "column1": "Apple2", "column2": "Granny Smith2", "column3": 2.50 },
        { "column0": 3, "column1": "Apple3", "column2": "Granny Smith3", "column3": 3.50 }
    ]
}
