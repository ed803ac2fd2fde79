#include "app/ToolbarIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "view/CommandIds.h"

namespace
{
const QColor kInk(40, 40, 48);
const QColor kPaper(250, 250, 250);
const QColor kSky(120, 170, 230);
const QColor kHill(70, 150, 80);
const QColor kSun(245, 200, 40);
const QColor kFolder(235, 190, 80);
const QColor kDisk(60, 90, 160);
const QColor kArrow(40, 120, 200);
const QColor kStop(200, 50, 50);
const QColor kScribbleRed(220, 40, 40);
const QColor kScribbleGreen(40, 170, 60);
const QColor kScribbleBlue(40, 90, 220);

QPen InkPen(qreal width = 1.0)
{
    QPen pen(kInk, width);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// A small photograph: sky, sun and hill, in colour or in grey.
void Photo(QPainter& p, const QRectF& r, bool colour)
{
    auto tone = [colour](const QColor& c)
    {
        if (colour)
            return c;
        const int g = qGray(c.rgb());
        return QColor(g, g, g);
    };
    p.setPen(Qt::NoPen);
    p.setBrush(tone(kSky));
    p.drawRect(r);
    p.setBrush(tone(kSun));
    p.drawEllipse(QPointF(r.right() - r.width() * 0.28, r.top() + r.height() * 0.3),
                  r.width() * 0.13, r.width() * 0.13);
    QPainterPath hill;
    hill.moveTo(r.left(), r.bottom());
    hill.lineTo(r.left(), r.top() + r.height() * 0.7);
    hill.quadTo(r.left() + r.width() * 0.35, r.top() + r.height() * 0.25,
                r.left() + r.width() * 0.7, r.top() + r.height() * 0.65);
    hill.lineTo(r.right(), r.top() + r.height() * 0.55);
    hill.lineTo(r.right(), r.bottom());
    hill.closeSubpath();
    p.setBrush(tone(kHill));
    p.drawPath(hill);
    p.setBrush(Qt::NoBrush);
    p.setPen(InkPen());
    p.drawRect(r);
}

void Squiggle(QPainter& p, const QPointF& from, qreal width, qreal height, const QColor& colour,
              qreal thickness)
{
    QPainterPath path(from);
    path.cubicTo(from + QPointF(width * 0.3, -height), from + QPointF(width * 0.6, height),
                 from + QPointF(width, 0));
    p.setPen(QPen(colour, thickness, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

void Folder(QPainter& p)
{
    QPainterPath back;
    back.moveTo(1.5, 3.5);
    back.lineTo(6, 3.5);
    back.lineTo(7.5, 5);
    back.lineTo(13.5, 5);
    back.lineTo(13.5, 13.5);
    back.lineTo(1.5, 13.5);
    back.closeSubpath();
    p.setPen(InkPen());
    p.setBrush(kFolder.darker(120));
    p.drawPath(back);
    QPainterPath front;
    front.moveTo(1.5, 13.5);
    front.lineTo(4, 7.5);
    front.lineTo(15.5, 7.5);
    front.lineTo(13.5, 13.5);
    front.closeSubpath();
    p.setBrush(kFolder);
    p.drawPath(front);
}

void Floppy(QPainter& p, const QRectF& r)
{
    const qreal u = r.width() / 13.0;
    QPainterPath body;
    body.moveTo(r.topLeft());
    body.lineTo(r.right() - 2 * u, r.top());
    body.lineTo(r.right(), r.top() + 2 * u);
    body.lineTo(r.bottomRight());
    body.lineTo(r.bottomLeft());
    body.closeSubpath();
    p.setPen(InkPen());
    p.setBrush(kDisk);
    p.drawPath(body);
    p.setBrush(kPaper);
    p.drawRect(QRectF(r.left() + 2.5 * u, r.top(), r.width() - 5.5 * u, r.height() * 0.38));
    p.setBrush(QColor(200, 200, 210));
    p.drawRect(QRectF(r.left() + 2 * u, r.top() + r.height() * 0.58, r.width() - 4 * u,
                      r.height() * 0.42));
}

// A curved arrow, pointing left (undo) or right (redo).
void CurvedArrow(QPainter& p, bool left)
{
    p.save();
    if (!left)
    {
        p.translate(16, 0);
        p.scale(-1, 1);
    }
    QPainterPath arc;
    arc.moveTo(4, 6);
    arc.lineTo(10, 6);
    arc.cubicTo(14.5, 6, 14.5, 13, 10, 13);
    arc.lineTo(6, 13);
    p.setPen(QPen(kArrow, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arc);
    QPolygonF head;
    head << QPointF(1, 6) << QPointF(6, 1.5) << QPointF(6, 10.5);
    p.setPen(Qt::NoPen);
    p.setBrush(kArrow);
    p.drawPolygon(head);
    p.restore();
}

void Cross(QPainter& p, const QPointF& c, qreal half, const QColor& colour, qreal width)
{
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(-half, -half), c + QPointF(half, half));
    p.drawLine(c + QPointF(-half, half), c + QPointF(half, -half));
}

void Plus(QPainter& p, const QPointF& c, qreal half, const QColor& colour, qreal width,
          bool vertical = true)
{
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(c + QPointF(-half, 0), c + QPointF(half, 0));
    if (vertical)
        p.drawLine(c + QPointF(0, -half), c + QPointF(0, half));
}

void ArrowUp(QPainter& p, const QPointF& tip, const QColor& colour)
{
    QPolygonF head;
    head << tip << tip + QPointF(-3.5, 3.5) << tip + QPointF(-1.2, 3.5) << tip + QPointF(-1.2, 7)
         << tip + QPointF(1.2, 7) << tip + QPointF(1.2, 3.5) << tip + QPointF(3.5, 3.5);
    p.setPen(QPen(kInk, 0.6));
    p.setBrush(colour);
    p.drawPolygon(head);
}

// A grey photograph being turned into colour: the left half grey, the right half in colour.
void HalfColouredPhoto(QPainter& p, const QRectF& r)
{
    Photo(p, r, false);
    p.save();
    p.setClipRect(QRectF(r.center().x(), r.top(), r.width() / 2 + 1, r.height() + 1));
    Photo(p, r, true);
    p.restore();
}

void Lightning(QPainter& p, const QPointF& at)
{
    QPolygonF bolt;
    bolt << at << at + QPointF(-4, 6) << at + QPointF(-1, 6) << at + QPointF(-3, 11)
         << at + QPointF(3, 4) << at + QPointF(0, 4) << at + QPointF(2, 0);
    p.setPen(QPen(kInk, 0.7));
    p.setBrush(kSun);
    p.drawPolygon(bolt);
}

void Magnifier(QPainter& p, bool zoomIn)
{
    const QPointF centre(7, 6.5);
    p.setPen(QPen(kInk, 1.6));
    p.setBrush(QColor(225, 240, 255));
    p.drawEllipse(centre, 5, 5);
    p.setPen(QPen(QColor(120, 80, 40), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10.8, 10.3), QPointF(15.5, 14.5));
    Plus(p, centre, 2.8, kInk, 1.6, zoomIn);
}

void ArtistPalette(QPainter& p)
{
    QPainterPath board;
    board.addEllipse(QRectF(1.5, 1.5, 15, 13));
    QPainterPath thumb;
    thumb.addEllipse(QRectF(9.5, 9, 3.5, 3));
    p.setPen(InkPen());
    p.setBrush(QColor(220, 180, 120));
    p.drawPath(board.subtracted(thumb));
    const QColor dots[] = {kScribbleRed, kSun, kScribbleGreen, kScribbleBlue, QColor(150, 60, 170)};
    const QPointF at[] = {{5, 5}, {9, 4}, {13, 5.5}, {4.5, 9.5}, {7, 12}};
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 5; ++i)
    {
        p.setBrush(dots[i]);
        p.drawEllipse(at[i], 1.5, 1.5);
    }
}

// A drawing line of the given thickness across the button, in the palette's ink.
void LineTool(QPainter& p, int thickness, const QColor& ink)
{
    p.setPen(QPen(ink, thickness, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(2, 8), QPointF(16, 8));
}

// An eraser square of the given side, centred, outlined in the palette's ink.
void EraserTool(QPainter& p, int side, const QColor& ink)
{
    const QRectF square(9 - side / 2.0, 8 - side / 2.0, side, side);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawRect(square);
    if (side >= 3)
    {
        p.setBrush(QColor(245, 160, 180));
        p.drawRect(square.adjusted(0.75, 0.75, -0.75, -0.75));
    }
}

// A pipette held slanting, with a drop of the colour it took.
void Pipette(QPainter& p)
{
    p.setPen(QPen(kInk, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4, 12), QPointF(10.5, 5.5));
    p.setPen(QPen(kPaper, 0.9, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5.2, 10.8), QPointF(9.5, 6.5));
    p.setPen(QPen(kInk, 0.8));
    p.setBrush(kStop);
    p.drawEllipse(QPointF(12.5, 3.5), 2.6, 2.6);
    p.setPen(Qt::NoPen);
    p.setBrush(kScribbleBlue);
    p.drawEllipse(QPointF(2.5, 14), 1.6, 1.6);
}

void DashedSelection(QPainter& p, const QRectF& r)
{
    QPen pen(kInk, 1, Qt::CustomDashLine);
    pen.setDashPattern({2, 2});
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
}

void InfoMark(QPainter& p)
{
    p.setPen(QPen(kArrow.darker(130), 1));
    p.setBrush(kArrow);
    p.drawEllipse(QPointF(8, 7.5), 6.5, 6.5);
    p.setPen(Qt::NoPen);
    p.setBrush(kPaper);
    p.drawEllipse(QPointF(8, 4.2), 1.3, 1.3);
    p.drawRect(QRectF(6.9, 6.3, 2.2, 5.5));
}

void PaintPicture(QPainter& p, ButtonIcon icon, const QColor& ink)
{
    switch (icon.picture)
    {
    case ButtonPicture::OpenScribbles:
        Folder(p);
        break;
    case ButtonPicture::SaveScribbles:
        Floppy(p, QRectF(1.5, 1.5, 13, 12));
        break;
    case ButtonPicture::OpenImage:
        Photo(p, QRectF(0.5, 3.5, 12, 10), false);
        ArrowUp(p, QPointF(12.5, 0.5), kScribbleGreen);
        break;
    case ButtonPicture::CloseImage:
        Photo(p, QRectF(0.5, 3.5, 12, 10), false);
        Cross(p, QPointF(12, 4), 2.6, kStop, 2);
        break;
    case ButtonPicture::SaveScribbled:
        Photo(p, QRectF(0.5, 0.5, 12, 9), false);
        Squiggle(p, QPointF(2, 5), 8, 3, kScribbleRed, 1.3);
        Floppy(p, QRectF(8.5, 7.5, 7, 7));
        break;
    case ButtonPicture::Undo:
        CurvedArrow(p, true);
        break;
    case ButtonPicture::Redo:
        CurvedArrow(p, false);
        break;
    case ButtonPicture::ClearScribbles:
        Squiggle(p, QPointF(1.5, 5), 13, 4, kScribbleRed, 1.6);
        Squiggle(p, QPointF(1.5, 10), 10, 3, kScribbleBlue, 1.6);
        Cross(p, QPointF(12, 11), 2.8, kStop, 2);
        break;
    case ButtonPicture::MaskOnly:
        p.setPen(InkPen());
        p.setBrush(Qt::black);
        p.drawRect(QRectF(1.5, 1.5, 13, 12));
        p.setBrush(QColor(160, 160, 160));
        p.drawRect(QRectF(8, 1.5, 6.5, 12));
        Squiggle(p, QPointF(3, 6), 10, 3, kScribbleRed, 1.5);
        Squiggle(p, QPointF(3, 10), 10, 3, kScribbleGreen, 1.5);
        break;
    case ButtonPicture::SolveFull:
        HalfColouredPhoto(p, QRectF(0.5, 1.5, 15, 12));
        break;
    case ButtonPicture::SolveFast:
        HalfColouredPhoto(p, QRectF(0.5, 3.5, 11, 10));
        Lightning(p, QPointF(13, 0.5));
        break;
    case ButtonPicture::SolveRectangle:
        Photo(p, QRectF(0.5, 1.5, 15, 12), false);
        p.save();
        p.setClipRect(QRectF(4, 4, 8, 7));
        Photo(p, QRectF(0.5, 1.5, 15, 12), true);
        p.restore();
        DashedSelection(p, QRectF(4, 4, 8, 7));
        break;
    case ButtonPicture::SaveResult:
        Photo(p, QRectF(0.5, 0.5, 12, 9), true);
        Floppy(p, QRectF(8.5, 7.5, 7, 7));
        break;
    case ButtonPicture::About:
        InfoMark(p);
        break;
    case ButtonPicture::Line:
        LineTool(p, icon.size, ink);
        break;
    case ButtonPicture::Eraser:
        EraserTool(p, icon.size, ink);
        break;
    case ButtonPicture::Palette:
        ArtistPalette(p);
        break;
    case ButtonPicture::Picker:
        Pipette(p);
        break;
    case ButtonPicture::ZoomIn:
        Magnifier(p, true);
        break;
    case ButtonPicture::ZoomOut:
        Magnifier(p, false);
        break;
    case ButtonPicture::None:
        break;
    }
}

QPixmap RenderButton(ButtonIcon icon, QSize buttonSize, int scale, const QColor& ink)
{
    QPixmap pixmap(buttonSize * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The pictures are drawn for a 16 x 15 button; wider buttons centre them.
    p.translate((buttonSize.width() - kMainButtonSize.width()) / 2.0,
                (buttonSize.height() - kMainButtonSize.height()) / 2.0);
    PaintPicture(p, icon, ink);
    return pixmap;
}
} // namespace

QIcon CommandIcon(ButtonIcon icon, QSize buttonSize, const QColor& ink)
{
    if (icon.picture == ButtonPicture::None)
        return QIcon();
    QIcon result;
    result.addPixmap(RenderButton(icon, buttonSize, 1, ink));
    result.addPixmap(RenderButton(icon, buttonSize, 2, ink));
    return result;
}

QImage PaintAppIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(1, 1, 30, 30), 5, 5);
    p.setClipPath(frame);
    Photo(p, QRectF(1, 1, 30, 30), false);
    p.save();
    QPainterPath coloured;
    coloured.moveTo(31, 1);
    coloured.lineTo(31, 31);
    coloured.lineTo(1, 31);
    coloured.closeSubpath();
    p.setClipPath(coloured, Qt::IntersectClip);
    Photo(p, QRectF(1, 1, 30, 30), true);
    p.restore();
    p.setClipping(false);
    Squiggle(p, QPointF(5, 10), 14, 5, kScribbleRed, 2.5);
    Squiggle(p, QPointF(12, 22), 14, 5, kScribbleBlue, 2.5);
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(frame);
    return image;
}

QIcon AppIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(PaintAppIcon(size)));
    return icon;
}
