// Draws components/splash_bg.jpg, the 715 x 286 background of the splash and the small dialogs.
// Build and run by hand when the picture should change:
//   g++ -std=c++17 -fPIC make_splash_bg.cpp $(pkg-config --cflags --libs Qt6Gui) -o make_splash_bg
//   QT_QPA_PLATFORM=offscreen ./make_splash_bg ../components/splash_bg.jpg
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("splash_bg.jpg");
    const int w = 715;
    const int h = 286;
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    // The colours of the main gradient, so the dialogs drawn over it match the main window.
    QLinearGradient bg(0, 0, w, h);
    bg.setColorAt(0.0, QColor("#1C7385"));
    bg.setColorAt(0.65, QColor("#2E8C94"));
    bg.setColorAt(1.0, QColor("#91C9B6"));
    p.fillRect(img.rect(), bg);

    QRadialGradient glow(QPointF(w * 0.72, h * 0.35), w * 0.45);
    glow.setColorAt(0.0, QColor(255, 255, 255, 70));
    glow.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.fillRect(img.rect(), glow);

    // Receipt-tape stripes sweeping across the lower right.
    for (int i = 0; i < 9; ++i) {
        QPainterPath path;
        const double y0 = h * 0.55 + i * 14;
        path.moveTo(-20, y0 + 60);
        path.cubicTo(w * 0.35, y0 - 40, w * 0.65, y0 + 50, w + 20, y0 - 30);
        p.setPen(QPen(QColor(255, 255, 255, 18 + i * 4), 2.0));
        p.drawPath(path);
    }

    // A row of bar-code bars at the bottom left.
    const int widths[] = {3, 1, 2, 1, 4, 1, 1, 3, 2, 1, 3, 1, 2, 4, 1, 2, 1, 3, 1, 1, 2, 3, 1, 2};
    double x = 24;
    bool dark = true;
    for (int bw : widths) {
        if (dark)
            p.fillRect(QRectF(x, h - 46, bw * 2, 26), QColor(255, 255, 255, 90));
        x += bw * 2;
        dark = !dark;
    }

    // Thin frame so the picture reads as a card on grey windows.
    p.setPen(QPen(QColor(255, 255, 255, 60), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(3, 3, w - 6, h - 6), 6, 6);
    p.end();
    return img.save(out, "JPG", 90) ? 0 : 1;
}
