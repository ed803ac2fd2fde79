#include "engine/ColourModel.h"

namespace colour_model
{
bool IsScribbleColour(int b, int g, int r)
{
    return IsSeedColour(b, g, r);
}
} // namespace colour_model
