#pragma once
// The workbench's command line, `mirel [IMAGE [MASK]]`, read before any window exists so that
// --help and --version answer without a display.

#include <QString>
#include <QStringList>

struct CommandLine
{
    enum class Outcome
    {
        Run,     // start the workbench with `files`
        Help,    // print `text` on stdout, exit 0
        Version, // print `text` on stdout, exit 0
        Error    // print `text` on stderr, exit 2
    };
    Outcome outcome = Outcome::Run;
    QStringList files; // IMAGE, then MASK; at most two
    QString text;
};

// Reads the arguments, the program's name first. Qt's own options (-platform, -style, ...) are
// accepted and left for the application object to take.
CommandLine ParseCommandLine(const QStringList& arguments);
