// mirel: the colourisation workbench. `mirel [image [colour-mask]]`.

#include <QApplication>

#include <cstdio>

#include "app/MirelApp.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    std::vector<std::string> files;
    const QStringList arguments = QCoreApplication::arguments();
    for (int i = 1; i < arguments.size(); ++i)
    {
        if (arguments[i] == "-h" || arguments[i] == "--help")
        {
            std::printf(
                "Usage: mirel [IMAGE [MASK]]\n"
                "Opens the colourisation workbench; IMAGE is opened to colourise and MASK,\n"
                "an image of the same size with colour scribbles on black, as its "
                "scribbles.\n");
            return 0;
        }
        files.push_back(arguments[i].toStdString());
    }

    CMirelApp app;
    if (!app.InitInstance(files))
        return 1;
    return QApplication::exec();
}
