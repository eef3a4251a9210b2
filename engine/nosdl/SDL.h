// Stands in for SDL's SDL.h in code that must not know SDL (the engine core, the game):
// such code reaches the platform only through the core's interfaces.
#error "SDL.h included where SDL is not allowed: use the engine core's interfaces (the SDL backend implements them)"
