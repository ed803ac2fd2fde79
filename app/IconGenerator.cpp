// Writes the program icon as PNG files for the desktop's icon theme: one folder per size, as in
// share/icons/hicolor/<size>x<size>/apps/mirel.png. Run at build time.

#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>

#include "app/ToolbarIcons.h"

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: %s <output folder> <size>...\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QDir root(QString::fromLocal8Bit(argv[1]));
    for (int i = 2; i < argc; ++i)
    {
        const int size = std::atoi(argv[i]);
        const QString folder = QString("%1x%1/apps").arg(size);
        if (size <= 0 || !root.mkpath(folder) ||
            !PaintAppIcon(size).save(root.filePath(folder + "/mirel.png")))
        {
            std::fprintf(stderr, "cannot write the %s icon under %s\n", argv[i], argv[1]);
            return 1;
        }
    }
    return 0;
}
