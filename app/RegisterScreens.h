#pragma once

// Fills the screen table with every screen of the game: one row per screen.
// Called once at start, before the application runs its first scene.
void registerScreens();
