#include "platform/SolveProgress.h"

#include <algorithm>
#include <cmath>

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>

namespace
{
constexpr int kSteps = 1000;
}

CSolveProgress::CSolveProgress(QWidget* parent)
    : QWidget(parent), m_pBar(new QProgressBar(this)),
      m_pCancel(new QPushButton(tr("Cancel"), this))
{
    setObjectName(QStringLiteral("solveProgress"));
    m_pBar->setObjectName(QStringLiteral("solveProgressBar"));
    m_pBar->setAccessibleName(tr("Colorization Progress"));
    m_pBar->setRange(0, kSteps);
    m_pBar->setTextVisible(true);
    m_pBar->setFormat(QStringLiteral("%p%"));
    m_pCancel->setObjectName(QStringLiteral("cancelSolveButton"));
    m_pCancel->setAccessibleName(tr("Cancel Colorization"));
    m_pCancel->setToolTip(tr("Stop the running colorization (Esc); the result stays as it was"));
    // A click on Cancel leaves the keyboard where it was (the canvas keeps its keys); Tab still
    // reaches it.
    m_pCancel->setFocusPolicy(Qt::TabFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pBar);
    layout->addWidget(m_pCancel);
    // Wide enough for the text at the font's size.
    m_pBar->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000000000000")));
    connect(m_pCancel, &QPushButton::clicked, this, &CSolveProgress::CancelClicked);
    hide();
}

void CSolveProgress::Show(bool running, double fraction)
{
    if (!running)
    {
        hide();
        m_pBar->setValue(0);
        return;
    }
    const double done = std::clamp(fraction, 0.0, 1.0);
    m_pBar->setValue(static_cast<int>(std::lround(done * kSteps)));
    show();
}
