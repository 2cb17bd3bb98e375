// Every animation feature the page's motion components use (layout animations included), in a
// chunk of its own.
export { domMax as default } from "motion/react";
