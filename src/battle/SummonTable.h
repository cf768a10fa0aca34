#pragma once

// Who a summoning caster brings onto the board.
class SummonTable {
public:
    // The minion of a monster caster's class; 0: the class has none.
    static int minionOf(int casterClass);
    // The undead a necromancer's skill raises; 0: the skill raises nothing.
    static int undeadOf(int skill);
};
