// A style plugin for looking at the workbench under a dark palette: Qt's Fusion style with a
// dark palette of its own, as a desktop's dark theme gives one. Not installed; for example
//     QT_PLUGIN_PATH=build/tools QT_STYLE_OVERRIDE=DarkFusion build/app/mirel
// (tools/screenshots/shoot.sh takes the user guide's dark screenshot so).

#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStylePlugin>

class CDarkFusionStyle : public QProxyStyle
{
public:
    CDarkFusionStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    QPalette standardPalette() const override
    {
        const QColor window(45, 45, 48);
        const QColor base(30, 30, 32);
        const QColor text(225, 225, 225);
        const QColor disabled(120, 120, 124);
        QPalette palette(window);
        palette.setColor(QPalette::Window, window);
        palette.setColor(QPalette::WindowText, text);
        palette.setColor(QPalette::Base, base);
        palette.setColor(QPalette::AlternateBase, window);
        palette.setColor(QPalette::ToolTipBase, base);
        palette.setColor(QPalette::ToolTipText, text);
        palette.setColor(QPalette::PlaceholderText, disabled);
        palette.setColor(QPalette::Text, text);
        palette.setColor(QPalette::Button, window);
        palette.setColor(QPalette::ButtonText, text);
        palette.setColor(QPalette::BrightText, Qt::red);
        palette.setColor(QPalette::Light, window.lighter(150));
        palette.setColor(QPalette::Midlight, window.lighter(125));
        palette.setColor(QPalette::Mid, window.darker(120));
        palette.setColor(QPalette::Dark, window.darker(160));
        palette.setColor(QPalette::Shadow, Qt::black);
        palette.setColor(QPalette::Highlight, QColor(42, 130, 218));
        palette.setColor(QPalette::HighlightedText, Qt::white);
        palette.setColor(QPalette::Link, QColor(100, 160, 240));
        for (const QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(QPalette::Disabled, role, disabled);
        return palette;
    }

    // The platform's own palette comes first unless a style changes it here.
    void polish(QPalette& palette) override { palette = standardPalette(); }
    using QProxyStyle::polish;
};

class CDarkFusionPlugin : public QStylePlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QStyleFactoryInterface_iid FILE "DarkFusionStyle.json")
public:
    QStyle* create(const QString& key) override
    {
        return key.compare(QStringLiteral("DarkFusion"), Qt::CaseInsensitive) == 0
                   ? new CDarkFusionStyle
                   : nullptr;
    }
};

#include "DarkFusionStyle.moc"
