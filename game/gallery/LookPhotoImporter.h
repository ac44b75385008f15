// Photos handed to the game, dropped on the window or named by --import-photo,
// are read for the look they carry once the game is ready for it: the
// loading cover gone and the player's item states known (what is locked
// decides what the new avatar wears). One photo a frame, each reported in the
// look-code popup; at home the gallery opens to show the new avatar.
#pragma once

#include <deque>
#include <string>

#include "engine/scene/Node.h"

namespace engine {
class App;
}

class LookPhotoImporter : public engine::Node {
public:
    // More files dropped at once than anyone means to import; the rest are left (logged).
    static constexpr size_t MAX_PENDING = 8;

    LookPhotoImporter() : Node("LookPhotoImporter") {}
    const char* TypeName() const override { return "LookPhotoImporter"; }

    // Hears the app's dropped files and takes the run's --import-photo.
    void Listen(engine::App& app);
    void Request(const std::string& path);
    size_t Pending() const { return _pending.size(); }

    void Update(float deltaTime) override;

private:
    static bool GameIsReady();
    static void Show(const std::string& path);

    std::deque<std::string> _pending;
};
