#include "view/ClipWork.h"

#include <algorithm>
#include <filesystem>

#include <QFileInfo>

#include <opencv2/imgproc.hpp>

#include "imageio/ClipDocument.h"
#include "imageio/ClipFiles.h"
#include "imageio/ImageFormats.h"
#include "platform/PlatformServices.h"
#include "view/MirelView.h"

namespace fs = std::filesystem;

namespace
{
std::string AbsolutePath(const std::string& path)
{
    return QFile::encodeName(QFileInfo(QFile::decodeName(path.c_str())).absoluteFilePath())
        .toStdString();
}

// A frame file chosen in the dialog (an image, by its extension) stands for its folder of frames.
std::string ClipOfChosenFile(const std::string& path)
{
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return path;
    std::string extension = fs::path(path).extension().string();
    if (extension.empty())
        return path;
    extension.erase(0, 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const ImageFormat& format : ImageFormats())
        if (std::find(format.readExtensions.begin(), format.readExtensions.end(), extension) !=
            format.readExtensions.end())
            return fs::path(path).parent_path().string();
    return path;
}

// A session worth keeping for a frame not shown: it has scribbles, or steps to undo or redo,
// or differs from what was saved (a keyframe cleared, whose mask a save removes).
bool WorthKeeping(const CImageSession& session)
{
    return session.IsOpen() && (session.HasScribbles() || session.IsModified() ||
                                session.History().CanUndo() || session.History().CanRedo());
}
} // namespace

CClipWork::CClipWork(CMirelView& view, CPlatformServices& platform, QObject* parent)
    : QObject(parent), m_view(view), m_platform(platform)
{
    connect(&m_view, &CMirelView::CommandStatesChanged, this, &CClipWork::OnViewChanged);
    connect(&m_view, &CMirelView::ModifiedChanged, this, &CClipWork::OnViewChanged);
}

CClipWork::~CClipWork() = default;

bool CClipWork::IsClipPath(const std::string& path)
{
    std::error_code ec;
    if (fs::is_directory(path, ec))
        return true;
    const fs::path file(path);
    return file.filename() == kClipDocumentFileName || IsVideoName(path) ||
           file.filename().string().find('%') != std::string::npos;
}

int CClipWork::FrameCount() const
{
    return m_frames ? m_frames->FrameCount() : 0;
}

int CClipWork::FirstNumber() const
{
    return m_frames ? m_frames->NumberOf(0) : 1;
}

double CClipWork::FramesPerSecond() const
{
    return m_frames && m_frames->Reader().IsVideo() ? m_frames->FramesPerSecond() : 0.0;
}

bool CClipWork::MayDiscardChanges(const QString& question)
{
    if (!IsModified())
        return true;
    switch (m_platform.Dialogs().AskSaveChanges(question))
    {
    case SaveChoice::Save:
        return Save();
    case SaveChoice::Discard:
        return true;
    case SaveChoice::Cancel:
        break;
    }
    return false;
}

bool CClipWork::Open(const std::string& path)
{
    std::string clip = path;
    std::string document;
    long long lastFrame = 1;
    std::error_code ec;
    const fs::path given(path);
    const bool isDocument =
        given.filename() == kClipDocumentFileName ||
        (fs::is_directory(given, ec) && fs::exists(given / kClipDocumentFileName, ec));
    if (isDocument)
    {
        document = AbsolutePath(
            given.filename() == kClipDocumentFileName ? given.parent_path().string() : path);
        ClipDocumentHeader header;
        std::string error;
        if (!ReadClipDocumentHeader(document, header, error))
        {
            m_platform.Dialogs().ShowError(QString::fromStdString(error));
            return false;
        }
        clip = header.clip;
        lastFrame = header.lastFrame;
        if (!header.clipFound)
        {
            // The scribbles stay where they are; the user says where their clip went.
            if (!m_platform.Dialogs().Confirm(
                    tr("The clip %1 of the scribbles in %2 is not there (moved or removed).")
                        .arg(QString::fromStdString(header.clip), QString::fromStdString(document)),
                    tr("Find the Clip...")))
                return false;
            FileRequest request;
            request.kind = FileKind::Clip;
            request.startFolder = document;
            if (!m_platform.Dialogs().GetOpenFileName(request, &clip))
                return false;
            clip = ClipOfChosenFile(clip);
        }
    }
    else
        clip = ClipOfChosenFile(path);
    auto frames = std::make_shared<CClipFrameSource>();
    std::string reason;
    cv::Mat first;
    if (!frames->Open(clip, &reason))
    {
        m_platform.Dialogs().ShowError(QString::fromStdString(reason));
        return false;
    }
    const int start = std::max(0, frames->IndexOf(lastFrame));
    if (!frames->Read(start, &first, &reason))
    {
        m_platform.Dialogs().ShowError(QString::fromStdString(reason));
        return false;
    }
    // The masks are read and checked before anything open is given up.
    std::map<int, cv::Mat> masks;
    if (!document.empty())
    {
        std::map<long long, std::string> files;
        std::vector<KeyframeMask> read;
        std::string error;
        if (!ListKeyframeFiles(document, "The scribbles folder", files, error) ||
            !ReadKeyframeMasks(files,
                               {frames->NumberOf(0), frames->FrameCount(), frames->FrameSize()},
                               "The keyframe", read, error))
        {
            m_platform.Dialogs().ShowError(QString::fromStdString(error));
            return false;
        }
        for (KeyframeMask& mask : read)
            masks.emplace(mask.index, std::move(mask.mask));
    }
    // Everything read and checked, the clip open before may go.
    if (!MayDiscardChanges(tr("The scribbles of the clip have changed. Save them before opening "
                              "another clip?")))
        return false;
    // The answer covers the frame shown too: the view does not ask about it again.
    if (IsOpen())
    {
        Reset();
        m_view.CloseFrames();
        emit ClipClosed();
    }
    if (!m_view.OpenPhoto(first, AbsolutePath(clip)))
        return false;
    m_frames = std::move(frames);
    m_strClip = AbsolutePath(clip);
    m_strDocument = document;
    m_unvisited = std::move(masks);
    m_nCurrent = start;
    const auto own = m_unvisited.find(start);
    if (own != m_unvisited.end())
    {
        m_view.TakeFrameMask(own->second);
        m_unvisited.erase(own);
    }
    emit ClipOpened();
    emit FrameShown(m_nCurrent);
    Announce();
    StartPreview(false);
    return true;
}

void CClipWork::Reset()
{
    m_preview.reset();
    m_retired.clear();
    m_frames.reset();
    m_sessions.clear();
    m_unvisited.clear();
    m_strClip.clear();
    m_strDocument.clear();
    m_nCurrent = 0;
}

bool CClipWork::Close()
{
    if (!IsOpen())
        return true;
    if (!MayDiscardChanges(tr("The scribbles of the clip have changed. Save them before closing "
                              "it?")))
        return false;
    Reset();
    m_view.CloseFrames();
    emit ClipClosed();
    Announce();
    return true;
}

bool CClipWork::StepTo(int index, bool scrubbing)
{
    if (!IsOpen() || index < 0 || index >= FrameCount())
        return false;
    if (index == m_nCurrent)
        return true;
    cv::Mat frame;
    std::string reason;
    auto parked = m_sessions.find(index);
    std::unique_ptr<CImageSession> next;
    if (parked != m_sessions.end())
    {
        next = std::move(parked->second);
        m_sessions.erase(parked);
    }
    else
    {
        if (!m_frames->Read(index, &frame, &reason))
        {
            m_platform.Dialogs().ShowError(QString::fromStdString(reason));
            return false;
        }
        next = std::make_unique<CImageSession>();
        next->Open(frame, m_strClip, fs::path(m_strClip).parent_path().string());
        const auto mask = m_unvisited.find(index);
        if (mask != m_unvisited.end())
        {
            mask->second.copyTo(next->Scribble());
            next->NoteEdit();
            next->MarkClean();
            m_unvisited.erase(mask);
        }
    }
    RetirePreview();
    m_view.ExchangeSession(*next);
    // next now holds the frame left.
    if (WorthKeeping(*next))
        m_sessions[m_nCurrent] = std::move(next);
    m_nCurrent = index;
    emit FrameShown(index);
    Announce();
    StartPreview(scrubbing);
    return true;
}

QVector<int> CClipWork::Keyframes() const
{
    QVector<int> keys;
    if (!IsOpen())
        return keys;
    for (const auto& [index, session] : m_sessions)
        if (session->HasScribbles())
            keys.push_back(index);
    for (const auto& [index, mask] : m_unvisited)
        keys.push_back(index);
    if (m_view.HasScribbles())
        keys.push_back(m_nCurrent);
    std::sort(keys.begin(), keys.end());
    return keys;
}

bool CClipWork::IsModified() const
{
    if (!IsOpen())
        return false;
    if (m_view.IsMaskModified())
        return true;
    return std::any_of(m_sessions.begin(), m_sessions.end(),
                       [](const auto& entry) { return entry.second->IsModified(); });
}

std::vector<ClipKeyframe> CClipWork::KeyframeMasks() const
{
    std::vector<ClipKeyframe> keys;
    for (const int index : Keyframes())
    {
        if (index == m_nCurrent)
            keys.push_back({index, m_view.Session().Scribble().clone()});
        else if (const auto session = m_sessions.find(index); session != m_sessions.end())
            keys.push_back({index, session->second->Scribble().clone()});
        else
            keys.push_back({index, m_unvisited.at(index)});
    }
    return keys;
}

bool CClipWork::SaveDocument(const std::string& folder)
{
    std::map<long long, cv::Mat> masks;
    for (const ClipKeyframe& key : KeyframeMasks())
        masks.emplace(m_frames->NumberOf(key.index), key.mask);
    std::string error;
    if (!WriteClipDocument(folder, m_strClip, m_frames->NumberOf(m_nCurrent), masks, error))
    {
        m_platform.Dialogs().ShowError(
            tr("The scribbles were not saved. %1").arg(QString::fromStdString(error)));
        return false;
    }
    m_strDocument = AbsolutePath(folder);
    m_view.MarkScribblesSaved();
    for (auto it = m_sessions.begin(); it != m_sessions.end();)
    {
        it->second->MarkClean();
        // A cleared keyframe with nothing to undo is an ordinary frame again.
        it = WorthKeeping(*it->second) ? std::next(it) : m_sessions.erase(it);
    }
    Announce();
    return true;
}

bool CClipWork::Save()
{
    if (!IsOpen())
        return false;
    return m_strDocument.empty() ? SaveAs() : SaveDocument(m_strDocument);
}

bool CClipWork::SaveAs()
{
    if (!IsOpen())
        return false;
    const fs::path clip(m_strClip);
    FileRequest request;
    request.kind = FileKind::ClipScribbles;
    request.initialName = m_strDocument.empty() ? clip.stem().string() + "-scribbles"
                                                : fs::path(m_strDocument).filename().string();
    request.startFolder = m_strDocument.empty() ? clip.parent_path().string()
                                                : fs::path(m_strDocument).parent_path().string();
    std::string folder;
    if (!m_platform.Dialogs().GetSaveFileName(request, &folder))
        return false;
    return SaveDocument(folder);
}

void CClipWork::OnViewChanged()
{
    if (IsOpen())
        Announce();
}

void CClipWork::Announce()
{
    const QVector<int> keys = Keyframes();
    if (keys != m_announcedKeyframes)
    {
        const bool wasKeyframe = m_announcedKeyframes.contains(m_nCurrent);
        m_announcedKeyframes = keys;
        emit KeyframesChanged(keys);
        // A frame that stopped being a keyframe shows the clip's colours again.
        if (wasKeyframe && !keys.contains(m_nCurrent))
            StartPreview(false);
    }
    const bool modified = IsModified();
    if (modified != m_bAnnouncedModified)
    {
        m_bAnnouncedModified = modified;
        emit ModifiedChanged(modified);
    }
}

void CClipWork::RetirePreview()
{
    if (!m_preview)
        return;
    m_preview->Cancel();
    // A step never waits for a preview to see its flag: the job ends on its own thread.
    if (!m_preview->IsFinished())
        m_retired.push_back(std::move(m_preview));
    m_preview.reset();
}

void CClipWork::StartPreview(bool scrubbing)
{
    RetirePreview();
    // A keyframe has the view's own live preview of its scribbles.
    if (!IsOpen() || m_view.HasScribbles())
        return;
    std::vector<ClipKeyframe> keys = KeyframeMasks();
    if (keys.empty())
        return;
    m_preview = std::make_unique<CClipPreviewJob>(m_frames, std::move(keys), m_nCurrent,
                                                  m_view.RefinesColours(), scrubbing);
    connect(m_preview.get(), &CClipPreviewJob::Ready, this, &CClipWork::OnPreviewReady);
    CClipPreviewJob* job = m_preview.get();
    connect(job, &CClipPreviewJob::Finished, this,
            [this, job]
            {
                m_retired.erase(std::remove_if(m_retired.begin(), m_retired.end(),
                                               [job](const auto& retired)
                                               { return retired.get() == job; }),
                                m_retired.end());
            });
    m_preview->Start();
}

void CClipWork::OnPreviewReady(int index, bool full)
{
    if (!m_preview || index != m_nCurrent || m_view.HasScribbles())
        return;
    m_view.ShowFramePreview(m_preview->Colours(), full);
}
