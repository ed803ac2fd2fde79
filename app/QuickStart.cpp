#include "app/QuickStart.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QKeySequence>
#include <QLabel>
#include <QVBoxLayout>

#include "app/Resources.h"

namespace
{
// The command's first key, in bold.
QString Key(unsigned id)
{
    const QList<QKeySequence> keys = KeysOf(id);
    if (keys.isEmpty())
        return QString();
    return QStringLiteral("<b>%1</b>")
        .arg(keys.constFirst().toString(QKeySequence::NativeText).toHtmlEscaped());
}
} // namespace

QString QuickStartText()
{
    return QCoreApplication::translate(
               "QuickStart",
               "<ol>"
               "<li><b>Open a photo</b>: File &gt; Open Image (%1), or drop one on the window.</li>"
               "<li><b>Pick a colour</b>: Ctrl+click (or Alt+click) the Original Image, a "
               "Reference Photo or the canvas, or take the Color Picker (%2); the swatches keep "
               "the colours you painted with.</li>"
               "<li><b>Paint</b> short strokes across every region with the Brush (%3): %4 and %5 "
               "make it larger and smaller, the Eraser (%6) takes scribbles away, %7 undoes a "
               "stroke. Black paints a neutral scribble, which keeps the grey.</li>"
               "<li><b>Watch and colourise</b>: with Colorize &gt; Live on, the Colorized Image "
               "follows every stroke. %8 colourises in full, %9 fast; Colorize a Rectangle (%10) "
               "solves a dragged rectangle again.</li>"
               "<li><b>Save</b> the colourised image (%11), and the scribbles (%12) to come back "
               "to them: File lists the recent photos with their scribbles.</li>"
               "</ol>"
               "<p>The wheel zooms, Ctrl+0 fits the photo, a middle drag or Space with a drag "
               "pans.</p>")
        .arg(Key(ID_OPEN_IMAGE), Key(ID_TOOL_PICKER), Key(ID_TOOL_BRUSH), Key(ID_BRUSH_LARGER),
             Key(ID_BRUSH_SMALLER), Key(ID_TOOL_ERASER), Key(ID_UNDO_OPERATION), Key(ID_SOLVE_FULL),
             Key(ID_SOLVE_FAST))
        .arg(Key(ID_SELECT_REGION), Key(ID_SAVE_RESULT), Key(ID_FILE_SAVE));
}

CQuickStart::CQuickStart(QWidget* parent) : QDialog(parent), m_pSteps(new QLabel(this))
{
    setObjectName(QStringLiteral("quickStart"));
    setWindowTitle(tr("Quick Start"));
    m_pSteps->setObjectName(QStringLiteral("quickStartSteps"));
    m_pSteps->setTextFormat(Qt::RichText);
    m_pSteps->setWordWrap(true);
    m_pSteps->setText(QuickStartText());
    m_pSteps->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pSteps);
    layout->addWidget(buttons);
    // About as wide as forty words of the font, so that each step takes a line or two.
    setMinimumWidth(fontMetrics().averageCharWidth() * 70);
}
