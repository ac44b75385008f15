/*
 * Draws the crowd's side of a battle: a cheer label that pops up with its score, and a stream of
 * comment rows that rise through a clipped area. CommentController spawns rows from a pool at a
 * fixed interval and fills each with random text, reactions and a count; the row then moves
 * itself. Rows stay listed after they have left the clip and go back to the pool at the next Init.
 * Children that were not bound are skipped, so a prefab may lack some of them.
 */
#include "game/battle/BattleCrowd.h"

#include <algorithm>

#include "engine/core/Random.h"
#include "engine/resources/Prefab.h"
#include "engine/resources/Resources.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/data/DataCenter.h"
#include "game/shell/Localization.h"

namespace {
// This table and the two below are indexed by the cheer's kind, so entry k must describe the same
// cheer in all of them.
constexpr std::array<const char*, 5> kCheerWords = {"UI/Cheer/Cute", "UI/Cheer/Pretty", "UI/Cheer/Gorgeous",
                                                    "UI/Cheer/Perfect", "UI/Cheer/Custom"};
// The word's face and its dark edge, the colours of its picture's sparkles.
constexpr std::array<const char*, 5> kCheerFace = {"1A98F1", "1ADBBE", "DD1A8D", "8726FF", "F88E34"};
constexpr std::array<const char*, 5> kCheerOutline = {"005C9B", "008C77", "8D0053", "4E00AF", "B35200"};
}  // namespace

// ---- TextBonusController

TextBonusController::TextBonusController(std::string name) : Node(std::move(name)) {
    for (size_t i = 0; i < listStrColor.size(); ++i)
        listStrColor[i] = BattleRules::CHEER_COLORS[i];
}

void TextBonusController::Bind(engine::PrefabBinder& binder) {
    binder.Bind(this, "Body/ImgBgText", imgBgText);
    binder.Bind(this, "Body/ImgBgScore", imgBgScore);
    binder.Bind(this, "Body/ImgText", imgText);
    binder.Bind(this, "Body/TxtCheer", txtCheer);
    binder.Bind(this, "Body/TxtScore", txtScore);
    // The pictures are loaded once here, so Init only picks one. Without resources they are not
    // loaded and the label relies on its text.
    if (engine::Resources* resources = engine::RunContext::Current().resources)
        for (size_t i = 0; i < kCheerWords.size(); ++i)
            listImageText[i] = resources->LoadSprite(kCheerWords[i]);
}

void TextBonusController::Init(CheerType cheerType, int score, std::function<void()> onDone) {
    // A kind past the end of the table is shown as its last entry instead of reading outside the
    // arrays.
    const size_t kind = std::min(static_cast<size_t>(cheerType), listStrColor.size() - 1);
    engine::Color tint = hexToColor(listStrColor[kind]);
    tint.a = BG_ALPHA;
    for (engine::Image* bg : {imgBgText, imgBgScore})
        if (bg)
            bg->color = tint;
    if (imgText) {
        imgText->SetSprite(listImageText[kind]);
        // Only with a picture: an empty one has no size to take over.
        if (listImageText[kind])
            imgText->SetNativeSize();
    }
    if (txtCheer) {
        txtCheer->SetText(Localization::Str(CHEER_WORDS[kind]));
        // As the lettering was drawn: a coloured face in a white rim, set off by a dark edge below.
        txtCheer->color = hexToColor(kCheerFace[kind]);
        txtCheer->SetOutline(engine::Color::White(), OUTLINE_WIDTH);
        txtCheer->SetShadow(hexToColor(kCheerOutline[kind]), {0, -SHADOW_DROP});
    }
    if (txtScore)
        txtScore->SetText("+" + std::to_string(score));
    // The same label may be used again before its last pop has ended, so the old sequence is
    // stopped and the scale starts from 0 once more.
    _pop.Kill();
    Rect().localScale = {0, 0};
    _pop = engine::Sequence::Create();
    _pop.Append(engine::DOScale(this, 1.0f, GROW_SECONDS));
    _pop.AppendInterval(HOLD_SECONDS);
    _pop.Append(engine::DOScale(this, 0.0f, SHRINK_SECONDS));
    _pop.SetEase(engine::Ease::OutBack);
    _pop.OnComplete(std::move(onDone));
    // Ties the sequence to this node, so deleting the node or DOKill on it stops the pop.
    _pop.SetTarget(this);
}

// ---- ItemCommentController

ItemCommentController::ItemCommentController(std::string name) : Node(std::move(name)) {}

void ItemCommentController::Bind(engine::PrefabBinder& binder) {
    binder.Bind(this, "TxtComment", _txtComment);
    binder.Bind(this, "TxtReactionNum", _txtReactionNum);
    for (int i = 0; i < REACTION_COUNT; ++i)
        binder.Bind(this, "Reactions/Reaction" + std::to_string(i), _listReaction[static_cast<size_t>(i)]);
}

void ItemCommentController::Init(const std::string& comment, const std::vector<int>& listReactionIndex,
                                 int reactionNum, float topHeight) {
    // A row from the pool still shows the icons of its last use, so all go off first. A repeated
    // index lights the same icon: {1, 1, 0} shows two, not three.
    for (engine::Node* icon : _listReaction)
        if (icon)
            icon->SetActive(false);
    for (int index : listReactionIndex)
        if (index >= 0 && index < REACTION_COUNT && _listReaction[static_cast<size_t>(index)])
            _listReaction[static_cast<size_t>(index)]->SetActive(true);
    if (_txtComment)
        _txtComment->SetText(comment);
    if (_txtReactionNum)
        _txtReactionNum->SetText(std::to_string(reactionNum));
    engine::DOKill(this);
    // The end is a position, not a distance: a row 80 high in a content 600 high goes to 680.
    // Linear easing keeps its pace even, so rows do not bunch up at either end.
    engine::DOLocalMoveY(this, Size().y + topHeight, RISE_SECONDS).SetEase(engine::Ease::Linear);
}

// Counts each icon's own active flag, so the result holds while the row itself is hidden.
int ItemCommentController::ShownReactions() const {
    return static_cast<int>(
        std::count_if(_listReaction.begin(), _listReaction.end(),
                      [](const engine::Node* icon) { return icon && icon->ActiveSelf(); }));
}

// ---- CommentController

CommentController::CommentController(std::string name) : Node(std::move(name)) {}

void CommentController::Bind(engine::PrefabBinder& binder) {
    binder.Bind(this, "Mask", rectMask);
    binder.Bind(this, "Mask/Content", _contentHolder);
    // The bound row is only the template for the pool and stays hidden; the copies are what the
    // player sees.
    if (binder.Bind(this, "ItemComment", _itemComment))
        _itemComment->SetActive(false);
    _idle = Add<engine::Node>("Idle");
    _idle->SetActive(false);
    // The storage node is inactive, so rows parked under it are not drawn.
    _pool.SetStorage(_idle);
}

// The height runs from the canvas's bottom edge to this node when it is anchored at the middle: a
// canvas of 1920 and a y of 200 give 960 + 200 = 1160. The mask starts from the same figure, moved
// by its own offset and less the banner's room. Both stop at 0, as a size must not go negative.
void CommentController::SizeFor(float canvasHeight) {
    const float height = canvasHeight / 2 + Rect().anchoredPosition.y;
    Rect().sizeDelta.y = std::max(height, 0.0f);
    if (rectMask)
        rectMask->Rect().sizeDelta.y =
            std::max(height + rectMask->Rect().anchoredPosition.y - BANNER_ROOM, 0.0f);
}

void CommentController::Init() {
    // The stream stops first so that no row is added during the clean-up, and each row's rise is
    // stopped before it is recycled, or the tween would go on moving a pooled row.
    _stream.Kill();
    for (ItemCommentController* row : _rows) {
        engine::DOKill(row);
        _pool.Recycle(row);
    }
    _rows.clear();
    _spawned = 0;
    _stream = engine::Sequence::Create();
    _stream.AppendCallback([this] { SpawnComment(); });
    _stream.AppendInterval(COMMENT_INTERVAL);
    // Each loop spawns one row and then waits, so the first appears without a delay and the stream
    // ends by itself after MAX_COMMENTS rows.
    _stream.SetLoops(MAX_COMMENTS);
    _stream.SetTarget(this);
}

// Only the stream stops here; the rows stay listed. Enabling the node again does not resume it:
// Init has to start a new one.
void CommentController::OnDisable() {
    _stream.Kill();
}

int CommentController::RowCount() const {
    return static_cast<int>(_rows.size());
}

void CommentController::SpawnComment() {
    if (!_itemComment || !_contentHolder || _spawned >= MAX_COMMENTS)
        return;
    auto* row = _pool.SpawnAs<ItemCommentController>(_itemComment, _contentHolder, {0, 0});
    if (!row)
        return;
    // Counted only once the pool has delivered, so a failed spawn does not use up one of the
    // MAX_COMMENTS.
    ++_spawned;
    _rows.push_back(row);
    engine::Random& random = engine::Random::Engine();
    // Without a data centre or with an empty list the row still appears, just without text.
    const std::vector<DataCenter::Comment>* comments =
        DataCenter::Exists() ? &DataCenter::Instance()->_commentData : nullptr;
    std::string text;
    // Range leaves out its upper bound, so the list's size is a valid limit: 10 comments give an
    // index from 0 to 9.
    if (comments && !comments->empty()) {
        const auto& comment =
            (*comments)[static_cast<size_t>(random.Range(0, static_cast<int>(comments->size())))];
        text = comment[static_cast<size_t>(Localization::CurrentLanguage())];
    }
    // Three independent draws that may repeat, so a row shows one to three different icons.
    std::vector<int> reactions;
    for (int i = 0; i < 3; ++i)
        reactions.push_back(random.Range(0, ItemCommentController::REACTION_COUNT));
    // From 20 to 200, as the upper bound is left out.
    const int count = random.Range(20, 201);
    // Rows hang from the content's bottom edge by their top: rising the content's height plus their
    // own carries them out through the top of the clip.
    row->Init(text, reactions, count, _contentHolder->Size().y);
}
