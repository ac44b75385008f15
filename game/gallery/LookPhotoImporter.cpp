/*
 * Queues photo paths and imports them one per Update, holding them back until the game can take
 * them. Paths enter through Request, from the drop listener or the start-up setting, and leave in
 * arrival order through Show. Show imports first, then opens the gallery if needed, and hands the
 * result to the popup last.
 */
#include "game/gallery/LookPhotoImporter.h"

#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "game/data/UserData.h"
#include "game/gallery/GallerySceneController.h"
#include "game/gallery/LookImport.h"
#include "game/gallery/PopupLookCode.h"
#include "game/shell/GameManager.h"
#include "game/shell/Home.h"
#include "game/shell/MainView.h"
#include "game/shell/UIManager.h"

namespace {
constexpr const char* kTag = "LookImport";
}

void LookPhotoImporter::Listen(engine::App& app) {
    // The listener captures this but may be called after the node is gone, so it checks the weak
    // life token before touching the node.
    std::weak_ptr<void> life = LifeToken();
    app.AddDropFileListener([this, life](const std::string& path) {
        if (life.lock())
            Request(path);
    });
    if (!app.Config().importPhoto.empty())
        Request(app.Config().importPhoto);
}

void LookPhotoImporter::Request(const std::string& path) {
    // With 8 paths waiting a ninth is dropped, and the ones already queued keep their places.
    if (_pending.size() >= MAX_PENDING) {
        LOG_WARN(kTag, "'%s' not read: %zu photos are already waiting", path.c_str(), _pending.size());
        return;
    }
    _pending.push_back(path);
}

bool LookPhotoImporter::GameIsReady() {
    // Exists is asked before Instance, so polling each frame does not reach for a singleton that
    // is not there yet.
    UserData* user = UserData::Exists() ? UserData::Instance() : nullptr;
    GameManager* manager = GameManager::Exists() ? GameManager::Instance() : nullptr;
    return user && user->IsLockItemDone && manager && manager->IsDoneLoading() && UIManager::Exists();
}

void LookPhotoImporter::Update(float /*deltaTime*/) {
    if (_pending.empty() || !GameIsReady())
        return;
    const std::string path = std::move(_pending.front());
    _pending.pop_front();
    Show(path);
}

void LookPhotoImporter::Show(const std::string& path) {
    UserData* user = UserData::Instance();
    UIManager* ui = UIManager::Instance();
    if (!user || !ui)
        return;
    const LookImportResult result = LookImport::ImportPhoto(path, *user);
    MainView* view = MainView::Exists() ? MainView::Instance() : nullptr;
    GallerySceneController* gallery =
        GallerySceneController::Exists() ? GallerySceneController::Instance() : nullptr;
    // At home the gallery opens behind the popup, so the new avatar is there to see.
    if (!result.Refused() && view && view->IsShowHome() && view->GetHome() && gallery &&
        !gallery->IsActiveInHierarchy())
        view->GetHome()->HandleOpenGallery();
    // The result goes in after the popup is shown: PopupLookCode::Init returns the popup to blank
    // entry, so an Init after ShowResult would wipe the outcome.
    ui->ShowPopupLookCode();
    if (PopupLookCode* popup = ui->_popupLookCode())
        popup->ShowResult(result);
}
