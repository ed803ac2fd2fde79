#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include "MirelVersion.h"

namespace
{
// The options QGuiApplication and QApplication take out of the command line themselves; they
// are accepted here so that `mirel -style fusion photo.png` works, and kept out of the help.
struct QtOption
{
    const char* name;
    bool takesValue;
};
const QtOption kQtOptions[] = {
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"qwindowgeometry", true},
    {"qwindowicon", true},
    {"qwindowtitle", true},
    {"session", true},
    {"display", true},
    {"geometry", true},
    {"style", true},
    {"stylesheet", true},
    {"name", true},
    {"title", true},
    {"qmljsdebugger", true},
    {"reverse", false},
    {"widgetcount", false},
    {"nograb", false},
    {"dograb", false},
    {"sync", false},
};
} // namespace

CommandLine ParseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    // Qt's options are single-dash words (-platform), so no option is a bundle of letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QCoreApplication::translate(
        "CommandLine", "Opens the colourisation workbench: IMAGE is opened to colourise, and MASK, "
                       "an image of the same size with colour scribbles on black, as its "
                       "scribbles."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    for (const QtOption& qt : kQtOptions)
    {
        QCommandLineOption option(QString::fromLatin1(qt.name));
        if (qt.takesValue)
            option.setValueName(QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    parser.addPositionalArgument(
        QStringLiteral("IMAGE"),
        QCoreApplication::translate("CommandLine",
                                    "The photograph to colourise, or a clip: a video, a folder of "
                                    "numbered frames, a pattern such as frames/f%06d.png, or the "
                                    "folder of a clip's scribbles."),
        QStringLiteral("[IMAGE"));
    parser.addPositionalArgument(
        QStringLiteral("MASK"),
        QCoreApplication::translate("CommandLine", "Its scribbles: a colour mask to open on it."),
        QStringLiteral("[MASK]]"));

    CommandLine line;
    const auto refuse = [&line](const QString& reason)
    {
        line.outcome = CommandLine::Outcome::Error;
        line.files.clear();
        line.text =
            QStringLiteral("mirel: %1\n%2\n")
                .arg(reason, QCoreApplication::translate(
                                 "CommandLine", "Try 'mirel --help' for more information."));
        return line;
    };
    if (!parser.parse(arguments))
        return refuse(parser.errorText());
    if (parser.isSet(help))
    {
        line.outcome = CommandLine::Outcome::Help;
        line.text = parser.helpText();
        return line;
    }
    if (parser.isSet(version))
    {
        line.outcome = CommandLine::Outcome::Version;
        line.text = QStringLiteral("mirel %1\n").arg(QString::fromLatin1(kMirelVersion));
        return line;
    }
    line.files = parser.positionalArguments();
    if (line.files.size() > 2)
        return refuse(QCoreApplication::translate("CommandLine",
                                                  "Unexpected argument '%1' after IMAGE and MASK.")
                          .arg(line.files[2]));
    return line;
}
