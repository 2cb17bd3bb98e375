// A titled section that opens and closes its content; the closed region is inert.
import { useId, useState, type ReactNode } from "react";
import { motion, type Transition } from "motion/react";
import { Icon } from "../ui/icons/Icon";
import { motionTokens, usePrefersReducedMotion } from "../ui/motion";

export interface CollapsibleSectionProps {
  title: ReactNode;
  meta?: ReactNode;
  defaultOpen?: boolean;
  children: ReactNode;
}

const jump: Transition = { duration: 0 };

export function CollapsibleSection({
  title,
  meta,
  defaultOpen = false,
  children,
}: CollapsibleSectionProps) {
  const [open, setOpen] = useState(defaultOpen);
  const reduced = usePrefersReducedMotion();
  const regionId = useId();
  return (
    <section className="arc-collapsible">
      <button
        type="button"
        className="arc-collapsible-trigger"
        aria-expanded={open}
        aria-controls={regionId}
        onClick={() => setOpen((current) => !current)}
      >
        <span>{title}</span>
        {meta !== undefined && <span className="arc-collapsible-meta">{meta}</span>}
        <Icon name="chevronDown" />
      </button>
      <motion.div
        id={regionId}
        role="region"
        className="arc-collapsible-body"
        initial={false}
        animate={open ? { height: "auto", opacity: 1 } : { height: 0, opacity: 0 }}
        transition={reduced ? jump : motionTokens.spring.smooth}
        inert={!open}
        aria-hidden={open ? undefined : true}
      >
        {children}
      </motion.div>
    </section>
  );
}
