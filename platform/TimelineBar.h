#pragma once
// The timeline under a clip's canvas: a slider over the frames with marks at the keyframes (the
// frames that have scribbles), and the current frame's number and time beside it. The slider
// takes the keys of a media player: Left and Right a frame, Page Up and Page Down a second,
// Home and End the first and last frame. Marks in the palette's highlight colour, sized by the
// font.

#include <QSlider>
#include <QVector>
#include <QWidget>

class QLabel;

// The slider with the keyframes' marks painted under its groove.
class CTimelineSlider : public QSlider
{
    Q_OBJECT
public:
    explicit CTimelineSlider(QWidget* parent = nullptr);
    void SetKeyframes(const QVector<int>& indices);
    const QVector<int>& Keyframes() const { return m_keyframes; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int MarkHeight() const;

    QVector<int> m_keyframes; // sorted frame indices
};

class CTimelineBar : public QWidget
{
    Q_OBJECT
public:
    explicit CTimelineBar(QWidget* parent = nullptr);

    // A clip of frameCount frames numbered from firstNumber, shown at fps frames a second (0 for
    // frame files without a rate: no time is shown, and a second is 25 frames). No frames: the
    // bar is empty and disabled.
    void SetClip(int frameCount, int firstNumber, double fps);
    // Frame indices of the keyframes, in any order.
    void SetKeyframes(QVector<int> indices);

    int CurrentFrame() const;
    void SetCurrentFrame(int index);
    bool HasPreviousKeyframe() const;
    bool HasNextKeyframe() const;
    // While the user drags the slider's handle; the frame's change is reported as it goes.
    bool IsScrubbing() const;

    CTimelineSlider* Slider() const { return m_pSlider; }
    QLabel* Position() const { return m_pPosition; }

public slots:
    void PreviousKeyframe();
    void NextKeyframe();

signals:
    void CurrentFrameChanged(int index);
    // The handle let go, at frame index.
    void ScrubbingEnded(int index);

protected:
    void changeEvent(QEvent* event) override;

private:
    QString PositionText(int index) const;
    void ShowPosition();
    void FitPosition();

    CTimelineSlider* m_pSlider;
    QLabel* m_pPosition;
    int m_nFrameCount = 0;
    int m_nFirstNumber = 1;
    double m_dFps = 0.0;
};
