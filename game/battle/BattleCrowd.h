// The crowd on the battle screen: the cheer label that pops up at a doll, and
// the comment panel whose rows drift up beside the dolls while a contest runs.
//
// TextBonusController prefab: Body/ImgBgText, Body/ImgBgScore, Body/ImgText (the sparkles), Body/TxtCheer
// (the word, in the player's language), Body/TxtScore.
// ItemCommentController prefab: TxtComment, Reactions/Reaction0..4, TxtReactionNum.
// CommentController prefab: Mask (the clip), Mask/Content (the rows), a template ItemComment.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/scene/ObjectPool.h"
#include "engine/tween/Sequence.h"
#include "game/battle/BattleRules.h"

namespace engine {
class Image;
class Random;
class Text;
}  // namespace engine

class TextBonusController : public engine::Node {
public:
    static constexpr float BG_ALPHA = 0.5f;
    static constexpr float GROW_SECONDS = 1.0f;
    static constexpr float HOLD_SECONDS = 2.0f;
    static constexpr float SHRINK_SECONDS = 1.0f;
    static constexpr float OUTLINE_WIDTH = 7.0f;
    static constexpr float SHADOW_DROP = 7.0f;

    explicit TextBonusController(std::string name = "TextBonusController");
    const char* TypeName() const override { return "TextBonusController"; }

    // Fills the label for the cheer and runs its pop; onDone when it has shrunk away.
    void Init(CheerType cheerType, int score, std::function<void()> onDone = nullptr);
    static engine::Color hexToColor(const std::string& hex) { return BattleRules::HexToColor(hex); }

    engine::Text* ScoreText() const { return txtScore; }

    void Bind(engine::PrefabBinder& binder) override;

    std::array<std::string, 5> listStrColor;
    // Text keys of the cheer words, by cheer kind.
    static constexpr std::array<const char*, 5> CHEER_WORDS = {"cheer_cute", "cheer_pretty", "cheer_gorgeous",
                                                               "cheer_perfect", "cheer_stylish"};

private:
    engine::Image* imgBgText = nullptr;
    engine::Image* imgBgScore = nullptr;
    engine::Image* imgText = nullptr;
    engine::Text* txtCheer = nullptr;
    engine::Text* txtScore = nullptr;
    std::array<engine::SpritePtr, 5> listImageText;
    engine::Sequence _pop;
};

class ItemCommentController : public engine::Node {
public:
    static constexpr int REACTION_COUNT = 5;
    static constexpr float RISE_SECONDS = 6.0f;

    explicit ItemCommentController(std::string name = "ItemCommentController");
    const char* TypeName() const override { return "ItemCommentController"; }

    // Shows the drawn reactions (a repeated index shows one icon), the text and count, and starts
    // the drift up to topHeight above its own height.
    void Init(const std::string& comment, const std::vector<int>& listReactionIndex, int reactionNum,
              float topHeight);
    int ShownReactions() const;

    void Bind(engine::PrefabBinder& binder) override;

private:
    engine::Text* _txtComment = nullptr;
    std::array<engine::Node*, REACTION_COUNT> _listReaction{};
    engine::Text* _txtReactionNum = nullptr;
};

class CommentController : public engine::Node {
public:
    static constexpr int MAX_COMMENTS = 60;
    static constexpr float COMMENT_INTERVAL = 1.0f;
    static constexpr float BANNER_ROOM = 170.0f;

    explicit CommentController(std::string name = "CommentController");
    const char* TypeName() const override { return "CommentController"; }

    // Returns every row to the pool and starts the stream: a comment at once, then one a second.
    void Init();
    // The panel hangs from its own top down to the screen's bottom; the clip leaves the banner room.
    void SizeFor(float canvasHeight);

    int RowCount() const;
    const engine::ObjectPool& Pool() const { return _pool; }
    engine::Node* Content() const { return _contentHolder; }

    void Bind(engine::PrefabBinder& binder) override;
    void OnDisable() override;

private:
    void SpawnComment();

    engine::Node* _itemComment = nullptr;
    engine::Node* _contentHolder = nullptr;
    engine::Node* rectMask = nullptr;
    engine::Node* _idle = nullptr;
    engine::ObjectPool _pool;
    engine::Sequence _stream;
    std::vector<ItemCommentController*> _rows;
    int _spawned = 0;
};
