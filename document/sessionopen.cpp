#include "sessionopen.h"

#include "document.h"
#include "editor.h"

#include <QtGlobal>

#include <exception>
#include <functional>
#include <tuple>
#include <vector>

namespace {

// What a load may change without the input reporting it: the picture, its
// name, the paint box's size and the series list. Compared before and after
// a failed open to tell whether the document was touched at all.
struct TLoadState
{
    std::string PictureName;
    qint64 PictureKey = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<std::tuple<const TDataSet*, int, std::string>> Series;

    explicit TLoadState(const TDocument& Doc)
        : PictureName(Doc.PictureName)
        , PictureKey(Doc.Picture.Image().cacheKey())
        , Width(Doc.Width())
        , Height(Doc.Height())
    {
        for (int i = 0; i < Doc.Input->SeriesCount(); ++i) {
            const TDataSet* S = Doc.Input->GetSeries(i);
            Series.emplace_back(S, S->Count(), S->Name);
        }
    }
    bool operator==(const TLoadState&) const = default;
};

// Notes every change the input reports for one scope, passing it on to
// whoever listened before.
class TReportWatch
{
public:
    explicit TReportWatch(TDataInput& AInput)
        : Input(AInput)
        , Previous(AInput.OnChange)
    {
        Input.OnChange = [this](TObject* Sender) {
            Reported = true;
            if (Previous)
                Previous(Sender);
        };
    }
    ~TReportWatch() { Input.OnChange = Previous; }
    TReportWatch(const TReportWatch&) = delete;
    TReportWatch& operator=(const TReportWatch&) = delete;

    bool Reported = false;

private:
    TDataInput& Input;
    std::function<void(TObject*)> Previous;
};

} // namespace

TSessionOpen::TSessionOpen(TDocument& ADocument, TEditor& AEditor)
    : Doc(ADocument)
    , Editor(AEditor)
{ }

void TSessionOpen::Open(const std::string& FileName)
{
    LoadChanged = false;
    const TLoadState Before(Doc);
    try {
        TReportWatch Watch(*Doc.Input);
        try {
            Doc.LoadFromFile(FileName);
        } catch (...) {
            LoadChanged = Watch.Reported;
            throw;
        }
        LoadChanged = true;
    } catch (...) {
        // A load that failed before touching anything (not a session file,
        // the user declined to go on) leaves the document and its history
        // as they were.
        LoadChanged = LoadChanged || !(TLoadState(Doc) == Before);
        try {
            TQuietScope Quiet(*Doc.Input);
            Doc.Input->Update();
        } catch (const std::exception& E) {
            qWarning("Bringing the document up to date after a failed open: %s", E.what());
        }
        if (LoadChanged)
            Editor.ResetHistory(true);
        throw;
    }
    {
        // The picture and the points arrive without a change of their own.
        TQuietScope Quiet(*Doc.Input);
        Doc.Input->Update();
    }
    Doc.FileName = FileName;
    Editor.ResetHistory();
}
