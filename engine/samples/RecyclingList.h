// A vertical list of many equal rows that builds only the rows in view. The
// list is a ScrollView whose content is sized for every row; rows are
// instances of the inactive "RowTemplate" child, spawned from an ObjectPool
// when they scroll into view and recycled when they leave, so the node count
// and the frame cost follow the viewport height, not the row count. Each row
// is named "Row<index>" while it shows that index, and the owner fills it in
// through bindRow.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/PooledRange.h"
#include "engine/ui/NodeRef.h"
#include "engine/ui/ScrollView.h"

namespace engine {

class RecyclingList : public ScrollView {
public:
    explicit RecyclingList(std::string name = "RecyclingList");
    const char* TypeName() const override { return "RecyclingList"; }

    int RowCount() const { return _rowCount; }
    void SetRowCount(int count);
    // Canvas units: each row's height, the gap between rows, and the space above the first and below the
    // last.
    float rowHeight = 120;
    float spacing = 12;
    float padding = 16;

    // Fills a row for an index; called whenever a row starts showing another index.
    std::function<void(Node* row, int index)> bindRow;

    // The row showing `index`, or nullptr when that row is out of view.
    Node* RowAt(int index) const { return _rows.At(index); }
    // Indices in view, first to last (empty when there are no rows).
    std::pair<int, int> VisibleRange() const { return {_rows.First(), _rows.Last()}; }
    // Row nodes ever made: the pool's size, bounded by the viewport.
    int BuiltRows() const { return _rows.Built(); }

    void Layout() override;
    // ScrollView props plus rowCount, rowHeight, spacing, padding, rowTemplate (child path, default
    // "RowTemplate").
    void ApplyProps(const nlohmann::json& props, PrefabContext& context) override;
    void Bind(PrefabBinder& binder) override;

    // Rebuilds the rows in view now (after changing the count or the row binding).
    void Refresh();

private:
    float Pitch() const { return rowHeight + spacing; }

    int _rowCount = 0;
    std::string _templatePath = "RowTemplate";
    NodeRef<Node> _template;
    PooledRange _rows;
    bool _dirty = true;
};

}  // namespace engine
