// mirel: the colourisation workbench. `mirel [image [colour-mask]]`.

#include <QApplication>

#include "shell/app/MirelApp.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    std::vector<std::string> files;
    const QStringList arguments = QCoreApplication::arguments();
    for (int i = 1; i < arguments.size(); ++i)
        files.push_back(arguments[i].toStdString());

    CMirelApp app;
    if (!app.InitInstance(files))
        return 1;
    return QApplication::exec();
}
