// The dialog draws the cards out of sight a render after its opening. A copy that is drawn once,
// only to be measured (the font warm-up), takes every card in that one render.
import { createContext } from "react";

export const EveryCardAtOnce = createContext(false);
