// mirel: the colourisation workbench. `mirel [IMAGE [MASK]]`.

#include <QApplication>
#include <QFile>

#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/LibraryThreads.h"
#include "app/MirelApp.h"
#include "platform/RuntimeFolder.h"

int main(int argc, char** argv)
{
    PrepareRuntimeFolder();
    CommandLine line;
    {
        // The line is read with no display at all, so that --help, --version and a refused
        // option answer anywhere, also on a machine without one.
        QCoreApplication core(argc, argv);
        line = ParseCommandLine(QCoreApplication::arguments());
    }
    switch (line.outcome)
    {
    case CommandLine::Outcome::Help:
    case CommandLine::Outcome::Version:
        std::fputs(line.text.toLocal8Bit().constData(), stdout);
        return 0;
    case CommandLine::Outcome::Error:
        std::fputs(line.text.toLocal8Bit().constData(), stderr);
        return 2;
    case CommandLine::Outcome::Run:
        break;
    }

    KeepLibraryThreadsOff();
    QApplication application(argc, argv);
    std::vector<std::string> files;
    for (const QString& file : line.files)
        files.push_back(QFile::encodeName(file).toStdString());
    CMirelApp app;
    if (!app.InitInstance(files))
        return 1;
    return QApplication::exec();
}
