// Draws the program icon, an SVG file, as PNG files for the desktop's icon theme: one folder per
// size, as in share/icons/hicolor/<size>x<size>/apps/mirel.png. Run at build time.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 4)
    {
        std::fprintf(stderr, "usage: %s <icon.svg> <output folder> <size>...\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QSvgRenderer picture(QString::fromLocal8Bit(argv[1]));
    if (!picture.isValid())
    {
        std::fprintf(stderr, "cannot read the icon %s\n", argv[1]);
        return 1;
    }
    const QDir root(QString::fromLocal8Bit(argv[2]));
    for (int i = 3; i < argc; ++i)
    {
        const int size = std::atoi(argv[i]);
        const QString folder = QString("%1x%1/apps").arg(size);
        bool written = false;
        if (size > 0 && root.mkpath(folder))
        {
            QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            picture.render(&painter);
            painter.end();
            written = image.save(root.filePath(folder + "/mirel.png"));
        }
        if (!written)
        {
            std::fprintf(stderr, "cannot write the %s icon under %s\n", argv[i], argv[2]);
            return 1;
        }
    }
    return 0;
}
