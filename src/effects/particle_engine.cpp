#include "effects/particle_engine.h"

#include "shell/game.h"

void CParticleEngine::UpdateParticles(Game&) {}
void CParticleEngine::DrawParticles(Game&, int) {}
