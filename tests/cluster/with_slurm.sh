#!/usr/bin/env bash
# Runs a command beside a real one-node Slurm cluster on 127.0.0.1, then stops it:
#
#   tests/cluster/with_slurm.sh CMD [ARG...]
#
# Starts munged (unless one already answers), slurmctld and slurmd with a minimal
# configuration in a scratch folder (no cgroups, no accounting), waits until the node is
# idle, runs CMD with SLURM_CONF pointing at that configuration, and stops exactly the
# daemons it started, by process id, however CMD ends. The exit status is CMD's.
#
# Needs root and Debian's slurm-wlm and munge. Scratch folder: $TUNDREL_SLURM_DIR, by
# default a new folder under ${TMPDIR:-/tmp}; it is removed at the end unless
# TUNDREL_SLURM_KEEP=1.
set -euo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 CMD [ARG...]" >&2
  exit 2
fi

scratch=${TUNDREL_SLURM_DIR:-$(mktemp -d "${TMPDIR:-/tmp}/tundrel-slurm.XXXXXX")}
mkdir -p "$scratch/state" "$scratch/spool" "$scratch/log"
conf="$scratch/slurm.conf"
started=() # pids of the daemons this script started, in start order
controller_started=0

stop_started() {
  local status=$?
  # Jobs still running (a test that failed half-way) would outlive slurmd in their
  # slurmstepd; cancel them in this cluster first.
  if [ "$controller_started" = 1 ]; then
    scancel --quiet --user="$(id -un)" 2>/dev/null || true
    wait_for 15 no_jobs || true
  fi
  local i
  for ((i = ${#started[@]} - 1; i >= 0; i--)); do
    kill "${started[i]}" 2>/dev/null || true
    # A daemon that ignores TERM for 20 s gets KILL: CI must not hang here.
    for _ in $(seq 40); do
      kill -0 "${started[i]}" 2>/dev/null || break
      sleep 0.5
    done
    kill -KILL "${started[i]}" 2>/dev/null || true
    wait "${started[i]}" 2>/dev/null || true
  done
  if [ "${TUNDREL_SLURM_KEEP:-0}" != 1 ] && [ -z "${TUNDREL_SLURM_DIR:-}" ]; then
    rm -rf "$scratch"
  fi
  exit "$status"
}
trap stop_started EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

show_logs() {
  local log
  for log in "$scratch"/log/*; do
    echo "----- $log" >&2
    tail -n 40 "$log" >&2 || true
  done
}

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local seconds=$1
  shift
  local tries=$((seconds * 5))
  while ! "$@" >/dev/null 2>&1; do
    tries=$((tries - 1))
    if [ "$tries" -le 0 ]; then
      return 1
    fi
    sleep 0.2
  done
}

no_jobs() { [ -z "$(squeue -h -o %i 2>/dev/null)" ]; }

munge_answers() { munge -n </dev/null | unmunge >/dev/null; }

start_munge() {
  if munge_answers 2>/dev/null; then
    return # someone else's munged (systemd's, say): use it, never stop it
  fi
  # Without systemd nobody creates the runtime folder.
  install -d -o munge -g munge -m 0755 /run/munge
  install -d -o munge -g munge -m 0700 /var/lib/munge /var/log/munge
  if [ ! -f /etc/munge/munge.key ]; then
    mungekey --create --keyfile=/etc/munge/munge.key
    chown munge:munge /etc/munge/munge.key
    chmod 0400 /etc/munge/munge.key
  fi
  setpriv --reuid=munge --regid=munge --init-groups munged --foreground \
    >"$scratch/log/munged.log" 2>&1 &
  started+=($!)
  if ! wait_for 20 munge_answers; then
    echo "munged did not answer within 20 s" >&2
    show_logs
    exit 1
  fi
}

write_conf() {
  local host node_line node
  host=$(hostname -s)
  node_line=$(slurmd -C | head -n 1)
  node=${node_line%% *}
  node=${node#NodeName=}
  cat >"$conf" <<CONF
ClusterName=tundrel
SlurmctldHost=$host(127.0.0.1)
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
StateSaveLocation=$scratch/state
SlurmdSpoolDir=$scratch/spool
SlurmctldPidFile=$scratch/slurmctld.pid
SlurmdPidFile=$scratch/slurmd.pid
MinJobAge=5
SchedulerParameters=batch_sched_delay=0
MailProg=/bin/true
ReturnToService=2
$node_line NodeAddr=127.0.0.1 State=UNKNOWN
PartitionName=main Nodes=ALL Default=YES MaxTime=INFINITE State=UP
CONF
  echo "$node"
}

node=$(write_conf)
# Someone else's cluster, on the machine's own configuration or on the ports of ours.
if scontrol ping >/dev/null 2>&1 || SLURM_CONF=$conf scontrol ping >/dev/null 2>&1; then
  echo "A Slurm controller already answers on this machine; not starting another." >&2
  exit 1
fi
export SLURM_CONF=$conf
# batchtools lists jobs with squeue --user=$USER; CI shells may have no USER.
export USER=${USER:-$(id -un)}

start_munge
slurmctld -D -i -f "$conf" >>"$scratch/log/slurmctld.log" 2>&1 &
started+=($!)
controller_started=1
slurmd -D -N "$node" -f "$conf" >>"$scratch/log/slurmd.log" 2>&1 &
started+=($!)

node_idle() { [ "$(sinfo -h -N -n "$node" -o %t 2>/dev/null)" = idle ]; }
if ! wait_for 60 node_idle; then
  echo "Node $node did not become idle within 60 s:" >&2
  sinfo -N >&2 || true
  show_logs
  exit 1
fi

set +e
"$@"
status=$?
set -e
if [ "$status" -ne 0 ]; then
  show_logs
fi
exit "$status"
