// Draws the pictures of the main window's tool buttons and the program's picture into ui/images/ as PNG files.
// They are kept in the repository; run this again only to change them (then list any new file in
// ui/images.qrc):
//   g++ -std=c++20 -fPIC tools/draw_tool_images.cpp -o /tmp/draw_tool_images $(pkg-config --cflags --libs Qt6Gui)
//   QT_QPA_PLATFORM=offscreen /tmp/draw_tool_images ui/images

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>

#include <cstdio>
#include <functional>

namespace {

const QColor ink(45, 45, 45);
const QColor joint(40, 90, 190);
const QColor load(200, 30, 30);
const QColor go(30, 150, 60);
const QColor step(50, 80, 140);

void circle(QPainter& p, double x, double y, double r, const QColor& fill) {
    p.setPen(QPen(ink, 1.2));
    p.setBrush(fill);
    p.drawEllipse(QPointF(x, y), r, r);
}

void arrow(QPainter& p, QPointF from, QPointF to, const QColor& colour, double width = 2, double head = 5) {
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
    QLineF line(from, to);
    QLineF back(to, from);
    back.setLength(head);
    p.drawLine(from, back.p2());
    QLineF left = back;
    left.setAngle(back.angle() + 28);
    QLineF right = back;
    right.setAngle(back.angle() - 28);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(QPolygonF({to, left.p2(), right.p2()}));
}

void ground(QPainter& p, double x0, double x1, double y) {
    p.setPen(QPen(ink, 1.4));
    p.drawLine(QPointF(x0, y), QPointF(x1, y));
    p.setPen(QPen(ink, 1));
    for (double x = x0 + 2; x <= x1; x += 3.5) p.drawLine(QPointF(x, y), QPointF(x - 3, y + 3));
}

void triangleBelow(QPainter& p, double x, double y) {
    p.setPen(QPen(ink, 1.2));
    p.setBrush(QColor(200, 200, 200));
    p.drawPolygon(QPolygonF({QPointF(x, y), QPointF(x - 5, y + 7), QPointF(x + 5, y + 7)}));
}

void triangles(QPainter& p, const QColor& colour, std::initializer_list<std::pair<double, bool>> marks) {
    // Play marks along the middle: x of the left edge, and whether it points left.
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    for (const auto& [x, left] : marks) {
        if (left)
            p.drawPolygon(QPolygonF({QPointF(x + 8, 5), QPointF(x + 8, 19), QPointF(x, 12)}));
        else
            p.drawPolygon(QPolygonF({QPointF(x, 5), QPointF(x, 19), QPointF(x + 8, 12)}));
    }
}

void bar(QPainter& p, double x, const QColor& colour) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRect(QRectF(x, 5, 2.5, 14));
}

void magnifier(QPainter& p) {
    p.setPen(QPen(ink, 2));
    p.setBrush(QColor(230, 240, 255));
    p.drawEllipse(QPointF(10, 10), 6.5, 6.5);
    p.setPen(QPen(ink, 3.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(15, 15), QPointF(21, 21));
    p.setPen(QPen(ink, 1.8));
}

void text(QPainter& p, const char* letters, const QColor& back) {
    p.setPen(QPen(ink, 1));
    p.setBrush(back);
    p.drawRoundedRect(QRectF(1.5, 4.5, 21, 15), 3, 3);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(10);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(1.5, 4.5, 21, 15), Qt::AlignCenter, QString::fromLatin1(letters));
}

void page(QPainter& p) {
    p.setPen(QPen(ink, 1.2));
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({QPointF(5, 2.5), QPointF(14, 2.5), QPointF(19.5, 8), QPointF(19.5, 21.5),
                             QPointF(5, 21.5)}));
    p.drawPolyline(QPolygonF({QPointF(14, 2.5), QPointF(14, 8), QPointF(19.5, 8)}));
}

struct Picture {
    const char* name;
    int size;
    std::function<void(QPainter&)> draw;
};

const Picture pictures[] = {
    {"new", 24, [](QPainter& p) { page(p); }},
    {"open", 24,
     [](QPainter& p) {
         p.setPen(QPen(ink, 1.2));
         p.setBrush(QColor(235, 190, 80));
         p.drawPolygon(QPolygonF({QPointF(2.5, 6), QPointF(9, 6), QPointF(11, 8), QPointF(20, 8),
                                  QPointF(20, 19.5), QPointF(2.5, 19.5)}));
         p.setBrush(QColor(250, 215, 120));
         p.drawPolygon(QPolygonF({QPointF(2.5, 19.5), QPointF(6, 11), QPointF(22.5, 11), QPointF(20, 19.5)}));
     }},
    {"save", 24,
     [](QPainter& p) {
         p.setPen(QPen(ink, 1.2));
         p.setBrush(QColor(70, 110, 170));
         p.drawPolygon(QPolygonF({QPointF(3.5, 3.5), QPointF(18, 3.5), QPointF(20.5, 6), QPointF(20.5, 20.5),
                                  QPointF(3.5, 20.5)}));
         p.setBrush(Qt::white);
         p.drawRect(QRectF(7, 3.5, 10, 6));
         p.setBrush(QColor(220, 225, 235));
         p.drawRect(QRectF(6.5, 13, 11, 7.5));
     }},
    {"screen", 24,
     [](QPainter& p) {
         p.setPen(QPen(ink, 1.2));
         p.setBrush(QColor(210, 230, 250));
         p.drawRect(QRectF(2.5, 4.5, 19, 13));
         p.setPen(QPen(joint, 1.5));
         p.drawPolyline(QPolygonF({QPointF(5, 15), QPointF(9, 8), QPointF(13, 15), QPointF(17, 8), QPointF(19.5, 13)}));
         p.setPen(QPen(ink, 1.2));
         p.drawLine(QPointF(12, 17.5), QPointF(12, 20.5));
         p.drawLine(QPointF(7.5, 20.5), QPointF(16.5, 20.5));
     }},
    {"joint-delete", 24,
     [](QPainter& p) {
         circle(p, 10, 12, 5, joint);
         p.setPen(QPen(load, 2.6, Qt::SolidLine, Qt::RoundCap));
         p.drawLine(QPointF(14, 4), QPointF(21, 11));
         p.drawLine(QPointF(21, 4), QPointF(14, 11));
     }},
    {"joint", 24, [](QPainter& p) { circle(p, 12, 12, 6, joint); }},
    {"joint-x-fixed", 24,
     [](QPainter& p) {
         circle(p, 15, 12, 4.5, joint);
         p.setPen(QPen(ink, 1.2));
         p.setBrush(QColor(200, 200, 200));
         p.drawPolygon(QPolygonF({QPointF(10.5, 12), QPointF(4.5, 7), QPointF(4.5, 17)}));
         p.setPen(QPen(ink, 1.4));
         p.drawLine(QPointF(3, 5), QPointF(3, 19));
     }},
    {"joint-y-fixed", 24,
     [](QPainter& p) {
         circle(p, 12, 7, 4.5, joint);
         triangleBelow(p, 12, 11.5);
         p.setPen(QPen(ink, 1));
         p.setBrush(Qt::white);
         p.drawEllipse(QPointF(9, 20.3), 1.4, 1.4);
         p.drawEllipse(QPointF(15, 20.3), 1.4, 1.4);
         p.setPen(QPen(ink, 1.4));
         p.drawLine(QPointF(5, 22.3), QPointF(19, 22.3));
     }},
    {"joint-fixed", 24,
     [](QPainter& p) {
         circle(p, 12, 7, 4.5, joint);
         triangleBelow(p, 12, 11.5);
         ground(p, 5, 19, 18.5);
     }},
    {"joint-load", 24,
     [](QPainter& p) {
         circle(p, 12, 17, 4.5, joint);
         arrow(p, QPointF(12, 1.5), QPointF(12, 12), load);
     }},
    {"move-none", 24,
     [](QPainter& p) {
         circle(p, 12, 12, 4.5, joint);
         p.setPen(QPen(ink, 1.6));
         p.setBrush(Qt::NoBrush);
         p.drawRect(QRectF(4.5, 4.5, 15, 15));
     }},
    {"move-x", 24,
     [](QPainter& p) {
         circle(p, 12, 12, 4, joint);
         arrow(p, QPointF(7, 12), QPointF(1.5, 12), go, 1.8, 4.5);
         arrow(p, QPointF(17, 12), QPointF(22.5, 12), go, 1.8, 4.5);
     }},
    {"move-y", 24,
     [](QPainter& p) {
         circle(p, 12, 12, 4, joint);
         arrow(p, QPointF(12, 7), QPointF(12, 1.5), go, 1.8, 4.5);
         arrow(p, QPointF(12, 17), QPointF(12, 22.5), go, 1.8, 4.5);
     }},
    {"move-all", 24,
     [](QPainter& p) {
         circle(p, 12, 12, 3.5, joint);
         arrow(p, QPointF(7.5, 12), QPointF(1.5, 12), go, 1.6, 4);
         arrow(p, QPointF(16.5, 12), QPointF(22.5, 12), go, 1.6, 4);
         arrow(p, QPointF(12, 7.5), QPointF(12, 1.5), go, 1.6, 4);
         arrow(p, QPointF(12, 16.5), QPointF(12, 22.5), go, 1.6, 4);
     }},
    {"clear", 24,
     [](QPainter& p) {
         p.setPen(QPen(ink, 1.2));
         p.setBrush(QColor(240, 150, 170));
         p.drawPolygon(QPolygonF({QPointF(4, 15), QPointF(13, 5), QPointF(20, 11), QPointF(11, 21)}));
         p.setBrush(QColor(120, 140, 200));
         p.drawPolygon(QPolygonF({QPointF(4, 15), QPointF(8.5, 10), QPointF(15.5, 16), QPointF(11, 21)}));
         p.setPen(QPen(ink, 1.4));
         p.drawLine(QPointF(11, 21.5), QPointF(22, 21.5));
     }},
    {"first", 24,
     [](QPainter& p) {
         bar(p, 2.5, step);
         triangles(p, step, {{5, true}, {12.5, true}});
     }},
    {"previous", 24, [](QPainter& p) { triangles(p, step, {{7.5, true}}); }},
    {"optimize", 24,
     [](QPainter& p) {
         p.setPen(Qt::NoPen);
         p.setBrush(go);
         p.drawPolygon(QPolygonF({QPointF(6, 3), QPointF(6, 21), QPointF(20, 12)}));
     }},
    {"pause", 24,
     [](QPainter& p) {
         p.setPen(Qt::NoPen);
         p.setBrush(load);
         p.drawRect(QRectF(6, 4, 4.5, 16));
         p.drawRect(QRectF(13.5, 4, 4.5, 16));
     }},
    {"next", 24, [](QPainter& p) { triangles(p, step, {{8.5, false}}); }},
    {"last", 24,
     [](QPainter& p) {
         triangles(p, step, {{3, false}, {10.5, false}});
         bar(p, 19, step);
     }},
    {"zoom-in", 24,
     [](QPainter& p) {
         magnifier(p);
         p.drawLine(QPointF(6.5, 10), QPointF(13.5, 10));
         p.drawLine(QPointF(10, 6.5), QPointF(10, 13.5));
     }},
    {"zoom-out", 24,
     [](QPainter& p) {
         magnifier(p);
         p.drawLine(QPointF(6.5, 10), QPointF(13.5, 10));
     }},
    {"zoom-all", 24,
     [](QPainter& p) {
         magnifier(p);
         p.setPen(QPen(ink, 1.3));
         p.setBrush(Qt::NoBrush);
         p.drawRect(QRectF(7, 7, 6, 6));
     }},
    {"spanish", 24, [](QPainter& p) { text(p, "ES", QColor(190, 40, 40)); }},
    {"english", 24, [](QPainter& p) { text(p, "EN", QColor(30, 60, 140)); }},
    {"program", 64,
     [](QPainter& p) {
         p.scale(64 / 24.0, 64 / 24.0);
         p.setPen(QPen(QColor(210, 120, 40), 1.6, Qt::SolidLine, Qt::RoundCap));
         const QPointF a(3, 17), b(12, 17), c(21, 17), d(7.5, 8), e(16.5, 8);
         for (const auto& [from, to] : {std::pair{a, b}, {b, c}, {d, e}, {a, d}, {d, b}, {b, e}, {e, c}})
             p.drawLine(from, to);
         for (const QPointF& j : {a, b, c, d, e}) circle(p, j.x(), j.y(), 1.6, joint);
         arrow(p, QPointF(21, 19), QPointF(21, 23.5), load, 1.2, 2.5);
         triangleBelow(p, 3, 18.6);
     }},
};

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("ui/images");
    for (const Picture& picture : pictures) {
        QImage image(picture.size, picture.size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            picture.draw(painter);
        }
        const QString path = folder + QLatin1Char('/') + QString::fromLatin1(picture.name) + QStringLiteral(".png");
        if (!image.save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", path.toLocal8Bit().constData());
            return 1;
        }
    }
    return 0;
}
