#pragma once
// DailyFiguresLine: the line of a popup that shows a day's figures from the cloud ("1,234 players
// solved it · you were faster than 64 %"). It asks for them when told which day to show and
// shows them once they came; until then, or without the cloud, the line is hidden.
#include <string>

#include "engine/civil_date.h"
#include "engine/node.h"

namespace engine {
class TextLabel;
}

class DailyFiguresLine : public engine::ComponentBase<DailyFiguresLine> {
public:
    /// The line's component on a text node, added the first time.
    static DailyFiguresLine* On(engine::Node* node);

public:
    /// Shows the figures of day from now on (asking the cloud for them).
    void Watch(const engine::CivilDate& day);
    void Update(float dt) override;

private:
    void Show(const std::string& text);
    engine::CivilDate day_;
    std::string shown_;
    bool watching_ = false;
};
