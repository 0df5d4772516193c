import QtQuick
import "ColorsMain.js" as Colors

Gradient {
    GradientStop { position: 0.0; color: Colors.darkGradientColor }
    GradientStop { position: 1.0; color: Colors.lightGradientColor }
}
